#include "Interruption.h"
#include "CommandLineValues.h"

#include <atomic>

namespace
{
    // Lock-free, so the signal handler may set it and any thread read it; 0 until a signal comes.
    std::atomic<int> stopSignal { 0 };
    static_assert (std::atomic<int>::is_always_lock_free);

    void requestStop (int signal) { stopSignal.store (signal); }

    juce::String signalName (int signal)
    {
        switch (signal)
        {
            case SIGINT: return "SIGINT";
            case SIGHUP: return "SIGHUP";
            case SIGQUIT: return "SIGQUIT";
            case SIGTERM: return "SIGTERM";
            default: return "signal " + juce::String (signal);
        }
    }
}

ScopedInterruptHandler::ScopedInterruptHandler()
{
    stopSignal.store (0);

    // Without SA_RESTART, so that a read waiting for input returns and sees the request.
    struct sigaction action
    {
    };
    action.sa_handler = requestStop;
    sigemptyset (&action.sa_mask);

    // A signal ignored from the start stays ignored: nohup's SIGHUP, a background job's SIGINT.
    for (size_t i = 0; i < std::size (caughtSignals); ++i)
        if (sigaction (caughtSignals[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN)
            sigaction (caughtSignals[i], &action, nullptr);
}

ScopedInterruptHandler::~ScopedInterruptHandler()
{
    for (size_t i = 0; i < std::size (caughtSignals); ++i)
        sigaction (caughtSignals[i], &previous[i], nullptr);
}

bool ScopedInterruptHandler::requested() noexcept { return stopSignal.load() != 0; }

int ScopedInterruptHandler::exitCode() noexcept { return CommandLineValues::signalExitCodeBase + stopSignal.load(); }

void ScopedInterruptHandler::fail (const juce::String& consequence)
{
    CommandLineValues::fail ("interrupted by " + signalName (stopSignal.load()) + "; " + consequence, exitCode());
}
