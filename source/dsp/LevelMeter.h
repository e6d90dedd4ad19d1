#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Peak meters in dBFS with an instant rise and a linear fall (a juce::LinearSmoothedValue holding
// the level in dB), floored at -100 dB.
namespace LevelMeter
{
    inline constexpr double inputFallSeconds = 1.0;
    inline constexpr double outputFallSeconds = 1.5;
    inline constexpr float floorDb = -100.0f;

    inline void prepare (juce::LinearSmoothedValue<float>& meter, double sampleRate, double fallSeconds) noexcept
    {
        meter.reset (sampleRate, fallSeconds);
        meter.setCurrentAndTargetValue (floorDb);
    }

    // JUCE's search in vector registers pays for its call on longer runs only.
    inline constexpr int longestRunReadOneByOne = 8;

    // The largest magnitude among finite samples: the buffer's getMagnitude, read sample by sample
    // where that is cheaper.
    inline float peakMagnitude (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples) noexcept
    {
        if (numSamples > longestRunReadOneByOne)
            return buffer.getMagnitude (channel, startSample, numSamples);

        const auto* samples = buffer.getReadPointer (channel, startSample);
        auto peak = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            peak = juce::jmax (peak, std::abs (samples[i]));

        return peak;
    }

    // The peak of one channel's samples in dBFS; a buffer marked as clear reads as silence. The
    // samples must be finite (the processor silences any that are not before the readings): a meter
    // holding an infinity or a NaN could never fall back from it.
    inline float peakLevelDb (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples) noexcept
    {
        if (numSamples <= 0 || buffer.hasBeenCleared())
            return floorDb;

        return juce::Decibels::gainToDecibels (peakMagnitude (buffer, channel, startSample, numSamples), floorDb);
    }

    // A louder reading is shown at once; a quieter one starts a fall of the full ramp length from
    // wherever the meter stands, unless it is the level the running fall already heads for.
    inline void takeReading (juce::LinearSmoothedValue<float>& meter, float readingDb) noexcept
    {
        if (meter.getCurrentValue() > readingDb)
            meter.setTargetValue (readingDb);
        else
            meter.setCurrentAndTargetValue (readingDb);
    }
}
