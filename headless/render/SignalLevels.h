#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Peak and RMS over every channel and sample of a signal that arrives block by block. Samples that
// are not finite (NaN, infinity) are counted apart and measured as the silence that the processor
// renders them as.
class SignalLevels
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel, startSample);

            for (int i = 0; i < numSamples; ++i)
            {
                if (! std::isfinite (samples[i]))
                {
                    ++nonFinite;
                    continue;
                }

                peak = std::max (peak, std::abs (samples[i]));
                sumOfSquares += (double) samples[i] * (double) samples[i];
            }
        }

        count += (juce::int64) numSamples * buffer.getNumChannels();
    }

    float getPeak() const noexcept { return peak; }
    double getRms() const noexcept { return count > 0 ? std::sqrt (sumOfSquares / (double) count) : 0.0; }

    // Every sample of every channel, and those of them that were not finite.
    juce::int64 getNumSamples() const noexcept { return count; }
    juce::int64 getNonFiniteSamples() const noexcept { return nonFinite; }

    // "-3.2 dBFS", or "-inf dBFS" for silence.
    static juce::String toDecibelText (double level)
    {
        return level > 0.0 ? juce::String (20.0 * std::log10 (level), 1) + " dBFS" : juce::String ("-inf dBFS");
    }

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0, nonFinite = 0;
};
