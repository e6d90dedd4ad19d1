#pragma once

#include "Lanes.h"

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

    // The same arithmetic as processSample, in three passes over short runs of samples: the passes
    // around the arctangent calls work on four samples at a time, each lane exactly as
    // processSample does it.
    void process (float* samples, size_t numSamples) const noexcept;

    // The same on numSamples samples that lie stride apart, such as one channel of interleaved
    // frames.
    void process (float* samples, size_t numSamples, size_t stride) const noexcept;

    float getInputGain() const noexcept { return inputGain; }
    float getMix() const noexcept { return mix; }
    float getOutputGain() const noexcept { return outputGain; }

private:
    using Float4 = Lanes::Float4;
    using Double4 = Lanes::Double4;
    static constexpr size_t lanes = 4;

    float trim (float x) const noexcept { return inputGain * x; }
    Float4 trim (Float4 x) const noexcept { return inputGain * x; }

    float drive (float u) const noexcept { return static_cast<float> (driveFactor * static_cast<double> (u)); }
    Float4 drive (Float4 u) const noexcept { return __builtin_convertvector(driveFactor * __builtin_convertvector(u, Double4), Float4); }

    float blend (float curveValue, float u) const noexcept
    {
        const float wet = curveValue * twoOverPi * mix;
        const double blended = 2.0 * (static_cast<double> (wet) / driveFactor) + static_cast<double> (u * dryShare);
        return static_cast<float> (static_cast<double> (outputGain) * blended);
    }

    Float4 blend (Float4 curveValues, Float4 u) const noexcept
    {
        const Float4 wet = curveValues * twoOverPi * mix;
        const Double4 blended = 2.0 * (__builtin_convertvector(wet, Double4) / driveFactor) + __builtin_convertvector(u * dryShare, Double4);
        return __builtin_convertvector(static_cast<double> (outputGain) * blended, Float4);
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
