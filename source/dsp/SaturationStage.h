#pragma once

#include "SaturationLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>

// The control values one block of the saturation stage runs with.
struct SaturationSettings
{
    float inputDb = 0.0f;
    double drive = 1.0;
    float intensityPercent = 0.0f;
    float outputDb = 0.0f;
    bool gainCompensationOn = false;

    // Equal bit for bit: an intensity of -0 gives a mix of -0, and with it a silent sample's sign.
    bool isIdenticalTo (const SaturationSettings& other) const noexcept
    {
        return sameBits (inputDb, other.inputDb) && sameBits (drive, other.drive) && sameBits (intensityPercent, other.intensityPercent)
            && sameBits (outputDb, other.outputDb) && gainCompensationOn == other.gainCompensationOn;
    }

private:
    template <typename Number>
    static bool sameBits (Number a, Number b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (Number)) == 0;
    }
};

// The memoryless heart of the chain: input trim, arctangent drive, dry/wet blend and output gain.
// The gains depend on the controls only, so they are formed once when the stage is made; each
// sample is then computed at the precisions the sound depends on (drive, blend and output gain in
// double, the arctangent in single precision).
class SaturationStage
{
public:
    static constexpr float twoOverPi = SaturationGains::twoOverPi;
    // Offsets the 0.75 (-2.5 dB) that the emphasis and de-emphasis filters leave on the linear path.
    static constexpr double outputOffsetDb = 2.5;
    static constexpr double percentToFactor = 0.01;

    explicit SaturationStage (const SaturationSettings& settingsToUse) noexcept
        : settings (settingsToUse),
          gains (gainsFor (settingsToUse))
    {
    }

    // The gains are formed again only for settings that differ from the last ones: forming them
    // takes two powers, which a host sending small blocks would otherwise pay on every one.
    void update (const SaturationSettings& newSettings) noexcept
    {
        if (newSettings.isIdenticalTo (settings))
            return;

        settings = newSettings;
        gains = gainsFor (newSettings);
    }

    // One sample, with the C library's arctangent: the reference that process matches bit for bit.
    float processSample (float x) const noexcept
    {
        const auto u = gains.input * x;
        const auto curveValue = std::atan (static_cast<float> (gains.drive * static_cast<double> (u)));
        const float wet = curveValue * twoOverPi * gains.mix;
        const double blended = 2.0 * (static_cast<double> (wet) / gains.drive) + static_cast<double> (u * gains.dryShare);
        return static_cast<float> (static_cast<double> (gains.output) * blended);
    }

    // The same arithmetic as processSample, many samples at a time in one pass over registers
    // (InstructionSet.h); the lanes' own arctangent where it matches the library's (Arctangent.h).
    void process (float* samples, size_t numSamples) const noexcept;

    // The same on numSamples samples that lie stride apart, such as one channel of interleaved
    // frames.
    void process (float* samples, size_t numSamples, size_t stride) const noexcept;

    float getInputGain() const noexcept { return gains.input; }
    float getMix() const noexcept { return gains.mix; }
    float getOutputGain() const noexcept { return gains.output; }

private:
    static SaturationGains gainsFor (const SaturationSettings& settings) noexcept
    {
        const auto mix = static_cast<float> (static_cast<double> (settings.intensityPercent) * percentToFactor);
        auto outputLevelDb = static_cast<double> (settings.outputDb) + outputOffsetDb;

        if (settings.gainCompensationOn)
            outputLevelDb += (settings.drive - 1.0) * static_cast<double> (mix);

        return { settings.drive, juce::Decibels::decibelsToGain (settings.inputDb), mix, 1.0f - mix,
                 static_cast<float> (juce::Decibels::decibelsToGain (outputLevelDb)) };
    }

    SaturationSettings settings;
    SaturationGains gains;
};
