#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The control values one block of the saturation stage runs with.
struct SaturationSettings
{
    float inputDb = 0.0f;
    double drive = 1.0;
    float intensityPercent = 0.0f;
    float outputDb = 0.0f;
    bool gainCompensationOn = false;
};

// The memoryless heart of the chain: input trim, arctangent drive, dry/wet blend and output gain.
// The gains depend on the controls only, so they are formed once when the stage is made; each
// sample is then computed at the precisions the sound depends on (drive, blend and output gain in
// double, the arctangent in single precision).
class SaturationStage
{
public:
    // 2/pi as a float: with it the curve's small-signal slope is 4/pi and a drive of 1 maps 1 to 1.
    static constexpr float twoOverPi = 0.63661975f;
    // Offsets the 0.75 (-2.5 dB) that the emphasis and de-emphasis filters leave on the linear path.
    static constexpr double outputOffsetDb = 2.5;
    static constexpr double percentToFactor = 0.01;

    explicit SaturationStage (const SaturationSettings& settings) noexcept
        : driveFactor (settings.drive),
          inputGain (juce::Decibels::decibelsToGain (settings.inputDb)),
          mix (static_cast<float> (static_cast<double> (settings.intensityPercent) * percentToFactor)),
          dryShare (1.0f - mix),
          outputGain (static_cast<float> (juce::Decibels::decibelsToGain (outputLevelDb (settings, mix))))
    {
    }

    float processSample (float x) const noexcept
    {
        const auto u = trim (x);
        return blend (std::atan (drive (u)), u);
    }

    // The same arithmetic as processSample, in three passes over short runs of samples, so that
    // the passes around the arctangent calls can use vector instructions.
    void process (float* samples, size_t numSamples) const noexcept
    {
        constexpr size_t runLength = 64;
        float trimmed[runLength], curve[runLength];

        for (size_t start = 0; start < numSamples; start += runLength)
        {
            auto* x = samples + start;
            const auto n = juce::jmin (runLength, numSamples - start);

            for (size_t i = 0; i < n; ++i)
            {
                trimmed[i] = trim (x[i]);
                curve[i] = drive (trimmed[i]);
            }

            for (size_t i = 0; i < n; ++i)
                curve[i] = std::atan (curve[i]);

            for (size_t i = 0; i < n; ++i)
                x[i] = blend (curve[i], trimmed[i]);
        }
    }

    float getInputGain() const noexcept { return inputGain; }
    float getMix() const noexcept { return mix; }
    float getOutputGain() const noexcept { return outputGain; }

private:
    float trim (float x) const noexcept { return inputGain * x; }

    float drive (float u) const noexcept { return static_cast<float> (driveFactor * static_cast<double> (u)); }

    float blend (float curveValue, float u) const noexcept
    {
        const float wet = curveValue * twoOverPi * mix;
        const double blended = 2.0 * (static_cast<double> (wet) / driveFactor) + static_cast<double> (u * dryShare);
        return static_cast<float> (static_cast<double> (outputGain) * blended);
    }

    static double outputLevelDb (const SaturationSettings& settings, float mixFactor) noexcept
    {
        auto level = static_cast<double> (settings.outputDb) + outputOffsetDb;

        if (settings.gainCompensationOn)
            level += (settings.drive - 1.0) * static_cast<double> (mixFactor);

        return level;
    }

    double driveFactor;
    float inputGain, mix, dryShare, outputGain;
};
