/*
 * Lets a signal stop the work in an orderly way and removes registered files when the program
 * faults. While the handler object lives, a stop signal it caught only stores its number; the work
 * has to ask requested() or wait in waitUntilReady(), and then leave through fail(), which throws.
 * A fault can't wait for that, so its handler unlinks the paths that RemovedOnFault objects put in
 * a shared table and hands the signal back to its earlier action.
 */
#include "Interruption.h"
#include "CommandLineValues.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace
{
    // Lock-free, so the signal handler may set it and any thread read it; 0 until a signal comes.
    std::atomic<int> stopSignal { 0 };
    static_assert (std::atomic<int>::is_always_lock_free);

    constexpr int stopSignals[] { SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT };

    constexpr int faultSignals[] { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP };

    // The files a fault removes, as paths the handler can use without allocating: enough for
    // every render of the largest batch.
    constexpr int maximumFilesToRemove = 1024;
    std::atomic<const char*> filesToRemove[maximumFilesToRemove] {};

    // What the faults' handler hands each fault back to.
    struct sigaction actionsBeforeFaultHandler[NSIG]
    {};

    void requestStop (int signal) { stopSignal.store (signal); }

    void removeFilesAndEnd (int signal, siginfo_t* info, void*)
    {
        const auto savedErrno = errno;

        for (auto& file : filesToRemove)
            if (const auto* path = file.load())
                ::unlink (path);

        // The earlier action must be back before the handler returns, or the repeated fault would
        // enter this handler again. A raised signal stays blocked until then.
        sigaction (signal, &actionsBeforeFaultHandler[signal], nullptr);
        errno = savedErrno;

        // A fault of the program's own happens again when the handler returns, now handled as
        // before; one sent from outside (kill, abort) is sent once more.
        if (info == nullptr || info->si_code <= 0)
            raise (signal);
    }

    juce::String signalName (int signal)
    {
        if (signal >= SIGRTMIN && signal <= SIGRTMAX)
            return "SIGRTMIN+" + juce::String (signal - SIGRTMIN);

        const auto* abbreviation = sigabbrev_np (signal);
        return abbreviation != nullptr ? "SIG" + juce::String (abbreviation) : "signal " + juce::String (signal);
    }

    // Also fills in the current action for the caller to restore later. A signal that is ignored,
    // as SIGHUP is under nohup, or handled elsewhere does not count as default and is left alone.
    bool isAtItsDefault (int signal, struct sigaction& current)
    {
        return sigaction (signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0
            && current.sa_handler == SIG_DFL;
    }
}

ScopedInterruptHandler::ScopedInterruptHandler()
{
    // Cleared before the handlers go in, so a signal that arrives during the setup is kept.
    stopSignal.store (0);

    // Without SA_RESTART, so that a read or write waiting on its descriptor returns and sees the request.
    struct sigaction stop
    {
    };
    stop.sa_handler = requestStop;
    sigemptyset (&stop.sa_mask);

    std::vector<int> toStop (std::begin (stopSignals), std::end (stopSignals));

    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        toStop.push_back (signal);

    for (const auto signal : toStop)
    {
        Caught entry { signal, {} };

        if (isAtItsDefault (signal, entry.previous) && sigaction (signal, &stop, nullptr) == 0)
            caught.push_back (entry);
    }

    if (! handlesFaults)
        return;

    struct sigaction fault
    {
    };
    fault.sa_sigaction = removeFilesAndEnd;
    fault.sa_flags = SA_SIGINFO;
    sigemptyset (&fault.sa_mask);

    for (const auto signal : faultSignals)
    {
        Caught entry { signal, {} };

        if (isAtItsDefault (signal, entry.previous))
        {
            // Stored before the handler is installed, because the handler reads this entry and may
            // run at once.
            actionsBeforeFaultHandler[signal] = entry.previous;

            if (sigaction (signal, &fault, nullptr) == 0)
                caught.push_back (entry);
        }
    }
}

ScopedInterruptHandler::~ScopedInterruptHandler()
{
    for (const auto& entry : caught)
        sigaction (entry.signal, &entry.previous, nullptr);
}

bool ScopedInterruptHandler::requested() noexcept { return stopSignal.load() != 0; }

// SIGINT, number 2, gives 130.
int ScopedInterruptHandler::exitCode() noexcept { return CommandLineValues::signalExitCodeBase + stopSignal.load(); }

void ScopedInterruptHandler::fail (const juce::String& consequence)
{
    CommandLineValues::fail ("interrupted by " + signalName (stopSignal.load()) + "; " + consequence, exitCode());
}

// The short timeout bounds the wait when the signal lands on another thread or just before poll().
// An interrupted poll() goes round to check the request; false means either a stop or a failed
// poll(), which requested() tells apart.
bool ScopedInterruptHandler::waitUntilReady (int descriptor, short events)
{
    constexpr int pollIntervalMs = 100;

    while (! requested())
    {
        pollfd request { descriptor, events, 0 };
        const auto ready = poll (&request, 1, pollIntervalMs);

        if (ready > 0)
            return true;

        if (ready < 0 && errno != EINTR)
            return false;
    }

    return false;
}

//==============================================================================
namespace
{
    // The exchange claims an empty slot in one step, so two threads can't get the same one. With
    // all slots taken it returns -1, and that file is not removed on a fault.
    int registerFileToRemove (const char* path)
    {
        for (int slot = 0; slot < maximumFilesToRemove; ++slot)
        {
            const char* empty = nullptr;

            if (filesToRemove[slot].compare_exchange_strong (empty, path))
                return slot;
        }

        return -1;
    }
}

// The table holds a pointer into path, so path must not change while it is registered.
ScopedInterruptHandler::RemovedOnFault::RemovedOnFault (const juce::File& file)
    : path (file.getFullPathName().toStdString()),
      slot (registerFileToRemove (path.c_str()))
{
}

ScopedInterruptHandler::RemovedOnFault::~RemovedOnFault()
{
    if (slot >= 0)
        filesToRemove[slot].store (nullptr);
}
