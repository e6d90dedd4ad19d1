// Built with -mavx2 (source/dsp/CMakeLists.txt): everything here runs only on processors with AVX2.
// It includes nothing but the lane kernels, whose helpers are this file's own, so that no function
// built for AVX2 can end up shared with the baseline code.
#include "Avx2Kernels.h"

void Avx2Kernels::saturate (const SaturationGains& gains, float* samples, size_t numSamples, bool laneArctangent) noexcept
{
    SaturationLanes::saturateAll<Lanes::Float8> (gains, samples, numSamples, laneArctangent);
}

void Avx2Kernels::arctangents (float* values, size_t numValues) noexcept
{
    SaturationLanes::arctangentsOfAll<Lanes::Float8> (values, numValues);
}

void Avx2Kernels::halfBand (HalfBandSections& sections, const HalfBandRuns& runs) noexcept
{
    HalfBandLanes::run<Lanes::Float8> (sections, runs);
}

void Avx2Kernels::filter (BiquadPairSections& sections, float* left, float* right, size_t numSamples) noexcept
{
    BiquadPairLanes::filter (sections, left, right, numSamples);
}
