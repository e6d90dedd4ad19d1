#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <iterator>

// Catches the signals that ask a program to stop while it exists: Ctrl-C (SIGINT), a closed
// terminal (SIGHUP), SIGQUIT and SIGTERM. A render (or every render of a batch) then stops
// cleanly, removes its temporary file and exits with 128 + the signal's number, as a shell
// expects. A blocking read or open is interrupted too, so a render waiting on a quiet pipe stops.
// A signal ignored when it starts stays ignored (nohup's SIGHUP, the SIGINT of a shell's background
// job); the handlers that were there before come back when it goes.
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

    ScopedInterruptHandler (const ScopedInterruptHandler&) = delete;
    ScopedInterruptHandler& operator= (const ScopedInterruptHandler&) = delete;

private:
    static constexpr int caughtSignals[] { SIGINT, SIGHUP, SIGQUIT, SIGTERM };
    struct sigaction previous[std::size (caughtSignals)];
};
