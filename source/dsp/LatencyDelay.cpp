#include "LatencyDelay.h"

void LatencyDelay::prepare (int numChannels, int longestDelayInSamples)
{
    line.setSize (numChannels, juce::jmax (0, longestDelayInSamples));
    setDelay (0);
}

void LatencyDelay::setDelay (int delayInSamples) noexcept
{
    // The ring is the line's first delay samples.
    delay = juce::jlimit (0, line.getNumSamples(), delayInSamples);
    line.clear();
    writePosition = 0;
}

void LatencyDelay::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (delay == 0)
        return;

    // Of a block longer than the delay only the last samples stay in the ring: a handful at most,
    // the oversampler's delay, so they go in one by one.
    const auto numSamples = buffer.getNumSamples();
    const auto kept = juce::jmin (numSamples, delay);
    const auto first = (writePosition + numSamples - kept) % delay;

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), line.getNumChannels()); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel, numSamples - kept);
        auto* stored = line.getWritePointer (channel);

        for (int i = 0, position = first; i < kept; ++i, position = position + 1 == delay ? 0 : position + 1)
            stored[position] = samples[i];
    }

    writePosition = (writePosition + numSamples) % delay;
}

void LatencyDelay::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (delay == 0)
        return;

    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), line.getNumChannels()); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto* stored = line.getWritePointer (channel);
        auto position = writePosition;

        // Runs up to the ring's end; a block longer than the delay goes round more than once, its
        // later samples then taking back its own earlier ones.
        for (int done = 0; done < numSamples;)
        {
            const auto run = juce::jmin (numSamples - done, delay - position);
            std::swap_ranges (samples + done, samples + done + run, stored + position);
            done += run;
            position = (position + run) % delay;
        }
    }

    writePosition = (writePosition + numSamples) % delay;
}
