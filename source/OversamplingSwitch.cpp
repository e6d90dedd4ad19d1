/*
 * Runs the switch as a count: restart() zeroes it and sets it pending, then each tick() compares
 * the count before its increment with the three step constants.
 */
#include "OversamplingSwitch.h"

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    bool needsOversampler (float choice) noexcept { return choice > 1.0f; }
}

OversamplingSwitch::OversamplingSwitch (std::atomic<float>& choice) noexcept
    : oversamplingChoice (choice)
{
}

void OversamplingSwitch::restart (float newChoice) noexcept
{
    // A choice of 1 or less takes the oversampler out here already; a larger one runs the existing
    // one until the leaving step.
    oversamplingOn.store (needsOversampler (newChoice), relaxed);
    oversamplingChoice.store (newChoice, relaxed);
    switchTick.store (0, relaxed);
    switchPending.store (true, relaxed);
}

bool OversamplingSwitch::tick() noexcept
{
    if (! switchPending.load (relaxed))
        return false;

    // Counts start at 0, so step 4 falls on the fifth tick after a restart.
    const auto count = switchTick.load (relaxed);
    switchTick.store (count + 1, relaxed);

    if (count == tickLeavingPath)
    {
        oversamplingOn.store (false, relaxed);
    }
    else if (count == tickReturningToPath)
    {
        switchPending.store (false, relaxed);
        // Read afresh, since the processor's rebuild may have stored another choice meanwhile.
        oversamplingOn.store (needsOversampler (oversamplingChoice.load (relaxed)), relaxed);
        switchTick.store (0, relaxed);
    }

    return count == tickRebuilding;
}
