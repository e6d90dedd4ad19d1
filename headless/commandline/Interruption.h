#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <vector>

// Catches, while it exists, every signal that would end the program by default (SIGKILL and
// SIGSTOP cannot be caught):
// - those that ask it to stop from outside: Ctrl-C (SIGINT), a closed terminal (SIGHUP), SIGQUIT,
//   SIGTERM, SIGUSR1 and SIGUSR2, SIGALRM, SIGPIPE, the timers' and the limits' signals and the
//   real-time ones. A render (or every render of a batch) then stops cleanly, removes its
//   temporary file and exits with 128 + the signal's number, as a shell expects. A blocking
//   read, open or write is ended too, so a render waiting on a quiet pipe, a FIFO without its
//   reader or a reader that stalls stops within a fraction of a second.
// - the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP): the files registered
//   with RemovedOnFault are removed, and the program then ends as it would have.
// A signal that is not at its default when it starts (ignored, as nohup ignores SIGHUP and a
// shell's background job SIGINT, or handled by whoever runs the renderer in-process) is left
// as it is; what was there before comes back when it goes.
class ScopedInterruptHandler
{
public:
    ScopedInterruptHandler();
    ~ScopedInterruptHandler();

    // True once a signal has asked to stop; safe to ask from any thread.
    static bool requested() noexcept;

    // 128 + the number of the signal that asked to stop.
    static int exitCode() noexcept;

    // Stops the command with the exit code of the signal: "interrupted by SIGINT; <what happened>".
    [[noreturn]] static void fail (const juce::String& consequence);

    // Waits until the descriptor is ready for `events` (POLLIN, POLLOUT). A signal that asks to
    // stop may reach another thread than the one waiting, so the wait looks at the request between
    // short polls. False when a stop was requested, or the wait failed (errno says why).
    static bool waitUntilReady (int descriptor, short events);

    // Whether faults are caught: not where a sanitizer reports them, as it must be the one to see them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool handlesFaults = false;
#elif defined(__has_feature)
    static constexpr bool handlesFaults = ! (__has_feature (address_sanitizer) || __has_feature (thread_sanitizer));
#else
    static constexpr bool handlesFaults = true;
#endif

    // A file that a fault must not leave behind, for as long as this exists.
    class RemovedOnFault
    {
    public:
        explicit RemovedOnFault (const juce::File& file);
        ~RemovedOnFault();

        RemovedOnFault (const RemovedOnFault&) = delete;
        RemovedOnFault& operator= (const RemovedOnFault&) = delete;

    private:
        const std::string path;
        const int slot;
    };

    ScopedInterruptHandler (const ScopedInterruptHandler&) = delete;
    ScopedInterruptHandler& operator= (const ScopedInterruptHandler&) = delete;

private:
    struct Caught
    {
        int signal;
        struct sigaction previous;
    };

    std::vector<Caught> caught;
};
