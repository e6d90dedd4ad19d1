#include "SaturationStage.h"

namespace
{
    // Samples per pass; runs much shorter than this the compiler unrolls whole, spilling registers.
    constexpr size_t runLength = 256;

    // Kept out of line: inlined, the loop would hold the stage's constants in registers that every
    // call of the arctangent clobbers, and save and restore them around each sample.
    [[gnu::noinline]] void takeArctangents (float* values, size_t numValues) noexcept
    {
        for (size_t i = 0; i < numValues; ++i)
            values[i] = std::atan (values[i]);
    }
}

void SaturationStage::process (float* samples, size_t numSamples) const noexcept
{
    // A copy the samples cannot alias, so that its gains stay in registers through the loops.
    const auto stage = *this;
    float curve[runLength];

    for (size_t start = 0; start < numSamples; start += runLength)
    {
        auto* x = samples + start;
        const auto n = juce::jmin (runLength, numSamples - start);
        const auto inLanes = n - n % lanes;

        // The trimmed samples wait in place for the blend.
        for (size_t i = 0; i < inLanes; i += lanes)
        {
            const auto u = stage.trim (Lanes::load (x + i));
            Lanes::store (x + i, u);
            Lanes::store (curve + i, stage.drive (u));
        }

        for (size_t i = inLanes; i < n; ++i)
        {
            x[i] = stage.trim (x[i]);
            curve[i] = stage.drive (x[i]);
        }

        takeArctangents (curve, n);

        for (size_t i = 0; i < inLanes; i += lanes)
            Lanes::store (x + i, stage.blend (Lanes::load (curve + i), Lanes::load (x + i)));

        for (size_t i = inLanes; i < n; ++i)
            x[i] = stage.blend (curve[i], x[i]);
    }
}

void SaturationStage::process (float* samples, size_t numSamples, size_t stride) const noexcept
{
    float run[runLength];

    for (size_t start = 0; start < numSamples; start += runLength)
    {
        const auto n = juce::jmin (runLength, numSamples - start);

        for (size_t i = 0; i < n; ++i)
            run[i] = samples[(start + i) * stride];

        process (run, n);

        for (size_t i = 0; i < n; ++i)
            samples[(start + i) * stride] = run[i];
    }
}
