#include "SaturationStage.h"

#include "Avx2Kernels.h"
#include "InstructionSet.h"

namespace
{
    // Samples per gathered run of a strided channel.
    constexpr size_t runLength = 256;

    // Up to this many samples (a stereo block of one or two frames) cost less one at a time, with the
    // library's arctangent, than a register of lanes does.
    constexpr size_t longestRunOneByOne = 4;
}

void SaturationStage::process (float* samples, size_t numSamples) const noexcept
{
    const auto laneArctangent = Arctangent::lanesInUse();

    // Only where the lanes' arctangent, if taken, is the library's: one sample at a time gives the
    // very samples the lanes give.
    if (numSamples <= longestRunOneByOne && (! laneArctangent || Arctangent::lanesMatchLibrary()))
    {
        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);

        return;
    }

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
