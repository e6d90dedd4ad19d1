/*
 * Keeps the coefficients and states of two filters in series and runs blocks through one of two
 * builds of the same kernel, the states carrying over between blocks.
 */
#include "BiquadPair.h"

#include "Avx2Kernels.h"
#include "InstructionSet.h"

void BiquadPair::setCoefficients (const float* first, const float* second) noexcept
{
    // Both channels share each filter's value; the states stay untouched, so new coefficients
    // continue from the signal's history.
    auto lanesOf = [&] (int index) { return Lanes::Float4 { first[index], first[index], second[index], second[index] }; };
    sections.b0 = lanesOf (0);
    sections.b1 = lanesOf (1);
    sections.b2 = lanesOf (2);
    sections.a1 = lanesOf (3);
    sections.a2 = lanesOf (4);
}

void BiquadPair::reset() noexcept
{
    // The coefficients stay, so filtering can resume without setting them again.
    sections.state1 = Lanes::Float4 {};
    sections.state2 = Lanes::Float4 {};
}

void BiquadPair::process (float* left, float* right, size_t numSamples) noexcept
{
#if VELORINA_AVX2_KERNELS
    if (InstructionSets::active() == InstructionSet::avx2)
        return Avx2Kernels::filter (sections, left, right, numSamples);
#endif

    BiquadPairLanes::filter (sections, left, right, numSamples);
}
