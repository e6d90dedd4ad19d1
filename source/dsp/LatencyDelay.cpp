#include "LatencyDelay.h"

void LatencyDelay::prepare (int numChannels, int delayInSamples)
{
    delay = juce::jmax (0, delayInSamples);
    line.setSize (numChannels, delay);
    line.clear();
    writePosition = 0;
}

void LatencyDelay::swap (LatencyDelay& other) noexcept
{
    // AudioBuffer's moves hand over its storage without allocating.
    std::swap (line, other.line);
    std::swap (delay, other.delay);
    std::swap (writePosition, other.writePosition);
}

template <typename Sample, typename Visit>
void LatencyDelay::visitSlots (Sample* const* channels, int numChannels, int numSamples, Visit&& visit) noexcept
{
    if (delay == 0)
        return;

    for (int channel = 0; channel < juce::jmin (numChannels, line.getNumChannels()); ++channel)
    {
        auto* samples = channels[channel];
        auto* stored = line.getWritePointer (channel);
        auto position = writePosition;

        for (int i = 0; i < numSamples; ++i)
        {
            visit (samples[i], stored[position]);

            if (++position == delay)
                position = 0;
        }
    }

    writePosition = (writePosition + numSamples) % delay;
}

void LatencyDelay::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    visitSlots (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                [] (const float& sample, float& stored) { stored = sample; });
}

void LatencyDelay::process (juce::AudioBuffer<float>& buffer) noexcept
{
    visitSlots (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                [] (float& sample, float& stored) { std::swap (sample, stored); });
}
