#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace
{
    // Lock-free, so the signal handler may set it and any thread read it.
    std::atomic<bool> stopRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    void requestStop (int) { stopRequested.store (true); }
}

ScopedInterruptHandler::ScopedInterruptHandler()
{
    stopRequested.store (false);
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
}

ScopedInterruptHandler::~ScopedInterruptHandler()
{
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);
}

bool ScopedInterruptHandler::requested() noexcept
{
    return stopRequested.load();
}
