#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Checks for samples that are not finite (NaN or infinite), which a host or an upstream plug-in can
// hand over and which would otherwise stay in the filter states for ever.
namespace FiniteSamples
{
    // x - x is 0 for every finite x and NaN otherwise, so the sum stays 0 only if all are finite.
    inline bool allFinite (const float* samples, int numSamples) noexcept
    {
        auto sum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] - samples[i];

        return sum == 0.0f;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            if (! allFinite (buffer.getReadPointer (channel, startSample), numSamples))
                return false;

        return true;
    }

    // The largest magnitude among the finite samples; 0 when there are none.
    inline float finitePeak (const float* samples, int numSamples) noexcept
    {
        auto peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (samples[i]))
                peak = juce::jmax (peak, std::abs (samples[i]));

        return peak;
    }
}
