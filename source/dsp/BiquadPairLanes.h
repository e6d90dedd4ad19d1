#pragma once

#include "Lanes.h"

// Two second-order filters in series on two channels, in transposed direct form II with the
// normalised coefficients of juce::dsp::IIR::Coefficients. Lanes: the first filter on the left and
// the right channel, then the second filter on both.
struct BiquadPairSections
{
    Lanes::Float4 b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    Lanes::Float4 state1 {}, state2 {};
};

// The pair's filtering, for the baseline and the AVX2 build of the kernels: operation for operation
// as juce::dsp::IIR::Filter does, so it gives its samples. The four filter-and-channel pairs share one
// register, the second filter a sample behind the first.
namespace BiquadPairLanes
{
    namespace
    {
        using Lanes::Float4;

        template <bool stereo>
        VELORINA_LANES_INLINE void filter (BiquadPairSections& sections, float* left, float* right, size_t numSamples) noexcept
        {
            if (numSamples == 0)
                return;

            // Locals, so that neither the coefficients nor the states are stored back between samples.
            const auto c0 = sections.b0, c1 = sections.b1, c2 = sections.b2, d1 = sections.a1, d2 = sections.a2;
            auto z1 = sections.state1, z2 = sections.state2;

            auto step = [&] (Float4 input) {
                const auto output = input * c0 + z1;
                z1 = input * c1 - output * d1 + z2;
                z2 = input * c2 - output * d2;
                return output;
            };

            // A mono block's right lanes carry silence, which leaves their states at zero.
            auto input = [&] (size_t i) { return Float4 { left[i], stereo ? right[i] : 0.0f, 0.0f, 0.0f }; };

            auto output = [&] (size_t i, Float4 lanes) {
                left[i] = lanes[2];

                if constexpr (stereo)
                    right[i] = lanes[3];
            };

            // The first sample passes the first filter only: the second filter's lanes keep their states.
            auto kept1 = z1, kept2 = z2;
            auto firstFiltered = step (input (0));
            z1 = Lanes::lowPairOfFirst (z1, kept1);
            z2 = Lanes::lowPairOfFirst (z2, kept2);

            for (size_t i = 1; i < numSamples; ++i)
            {
                const auto filtered = step (Lanes::lowPairs (input (i), firstFiltered));
                output (i - 1, filtered);
                firstFiltered = filtered;
            }

            // The last sample passes the second filter only.
            kept1 = z1;
            kept2 = z2;
            output (numSamples - 1, step (Lanes::lowPairs (firstFiltered, firstFiltered)));
            z1 = Lanes::lowPairOfFirst (kept1, z1);
            z2 = Lanes::lowPairOfFirst (kept2, z2);

            sections.state1 = z1;
            sections.state2 = z2;
        }

        // Right is null for a mono block.
        VELORINA_LANES_INLINE void filter (BiquadPairSections& sections, float* left, float* right, size_t numSamples) noexcept
        {
            if (right != nullptr)
                filter<true> (sections, left, right, numSamples);
            else
                filter<false> (sections, left, nullptr, numSamples);
        }
    }
}
