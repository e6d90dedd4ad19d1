#pragma once

#include "BiquadPairLanes.h"

#include <cstddef>

// Two second-order filters in series on one or two channels, each channel with its own states:
// the emphasis pair or the de-emphasis pair (BiquadPairLanes.h).
class BiquadPair
{
public:
    // Each filter's coefficients as JUCE's coefficient object holds them: b0, b1, b2, a1, a2.
    void setCoefficients (const float* first, const float* second) noexcept;

    void reset() noexcept;

    // Filters the samples in place; right is null for a mono block.
    void process (float* left, float* right, size_t numSamples) noexcept;

private:
    BiquadPairSections sections;
};
