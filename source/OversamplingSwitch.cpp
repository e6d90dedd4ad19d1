#include "OversamplingSwitch.h"
#include "state/OversamplingChoices.h"

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    // Every value above Off's, one between two choices too, takes the oversampled path.
    bool needsOversampler (float choice) noexcept { return choice > OversamplingChoices::off.parameterValue; }
}

OversamplingSwitch::OversamplingSwitch (std::atomic<float>& choice) noexcept
    : oversamplingChoice (choice)
{
}

void OversamplingSwitch::restart (float newChoice) noexcept
{
    oversamplingOn.store (needsOversampler (newChoice), relaxed);
    oversamplingChoice.store (newChoice, relaxed);
    switchTick.store (0, relaxed);
    samplesSinceTick.store (0, relaxed);
    switchPending.store (true, relaxed);
}

bool OversamplingSwitch::tick() noexcept
{
    // The timer and the audio may both tick while a host moves in or out of real time: each count
    // is taken by one of them only.
    auto count = switchTick.load (relaxed);

    do
    {
        if (! switchPending.load (relaxed))
            return false;
    }
    while (! switchTick.compare_exchange_weak (count, count + 1, relaxed));

    if (count == tickLeavingPath)
        oversamplingOn.store (false, relaxed);
    else if (count == tickReturningToPath)
        complete();

    return count == tickRebuilding;
}

bool OversamplingSwitch::tickForAudio (int numSamples, int samplesPerTick) noexcept
{
    if (! switchPending.load (relaxed))
        return false;

    auto samples = samplesSinceTick.load (relaxed) + numSamples;
    auto selecting = false;

    for (; samples >= samplesPerTick && switchPending.load (relaxed); samples -= samplesPerTick)
        selecting = tick() || selecting;

    samplesSinceTick.store (switchPending.load (relaxed) ? samples : 0, relaxed);
    return selecting;
}

void OversamplingSwitch::complete() noexcept
{
    switchPending.store (false, relaxed);
    oversamplingOn.store (needsOversampler (oversamplingChoice.load (relaxed)), relaxed);
    switchTick.store (0, relaxed);
    samplesSinceTick.store (0, relaxed);
}
