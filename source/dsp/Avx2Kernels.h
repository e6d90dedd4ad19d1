#pragma once

#include "BiquadPairLanes.h"
#include "HalfBandLanes.h"
#include "InstructionSet.h"
#include "SaturationLanes.h"

#if VELORINA_AVX2_KERNELS
// The lane kernels built for AVX2 (Avx2Kernels.cpp): each does what the baseline kernel of the same
// name does, with the same IEEE operations lane for lane. Call them only where
// InstructionSets::isSupported (InstructionSet::avx2).
namespace Avx2Kernels
{
    void saturate (const SaturationGains& gains, float* samples, size_t numSamples, bool laneArctangent) noexcept;
    void arctangents (float* values, size_t numValues) noexcept;
    void halfBand (HalfBandSections& sections, const HalfBandRuns& runs) noexcept;
    void filter (BiquadPairSections& sections, float* left, float* right, size_t numSamples) noexcept;
}
#endif
