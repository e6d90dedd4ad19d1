#pragma once

#include "Lanes.h"

#include <cstddef>

// Two second-order filters in series on one or two channels, each channel with its own states:
// the emphasis pair or the de-emphasis pair. They run in transposed direct form II with the
// normalised coefficients of juce::dsp::IIR::Coefficients, operation for operation as
// juce::dsp::IIR::Filter does, so they give its samples. The four filter-and-channel pairs share
// one register, the second filter a sample behind the first.
class BiquadPair
{
public:
    // Each filter's coefficients as JUCE's coefficient object holds them: b0, b1, b2, a1, a2.
    void setCoefficients (const float* first, const float* second) noexcept;

    void reset() noexcept;

    // Filters the samples in place; right is null for a mono block.
    void process (float* left, float* right, size_t numSamples) noexcept;

private:
    using Float4 = Lanes::Float4;

    template <bool stereo>
    void run (float* left, float* right, size_t numSamples) noexcept;

    // Lanes: the first filter on the left and the right channel, then the second filter on both.
    Float4 b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    Float4 state1 {}, state2 {};
};
