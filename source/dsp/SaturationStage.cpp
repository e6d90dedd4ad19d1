#include "SaturationStage.h"

#include "Avx2Kernels.h"
#include "InstructionSet.h"

namespace
{
    // Samples per gathered run of a strided channel.
    constexpr size_t runLength = 256;
}

void SaturationStage::process (float* samples, size_t numSamples) const noexcept
{
    const auto laneArctangent = Arctangent::lanesInUse();

#if VELORINA_AVX2_KERNELS
    if (InstructionSets::active() == InstructionSet::avx2)
        return Avx2Kernels::saturate (gains, samples, numSamples, laneArctangent);
#endif

    SaturationLanes::saturateAll<Lanes::Float4> (gains, samples, numSamples, laneArctangent);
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
