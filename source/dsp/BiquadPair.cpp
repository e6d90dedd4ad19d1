#include "BiquadPair.h"

void BiquadPair::setCoefficients (const float* first, const float* second) noexcept
{
    auto lanesOf = [&] (int index) { return Float4 { first[index], first[index], second[index], second[index] }; };
    b0 = lanesOf (0);
    b1 = lanesOf (1);
    b2 = lanesOf (2);
    a1 = lanesOf (3);
    a2 = lanesOf (4);
}

void BiquadPair::reset() noexcept
{
    state1 = Float4 {};
    state2 = Float4 {};
}

void BiquadPair::process (float* left, float* right, size_t numSamples) noexcept
{
    if (right != nullptr)
        run<true> (left, right, numSamples);
    else
        run<false> (left, nullptr, numSamples);
}

template <bool stereo>
void BiquadPair::run (float* left, float* right, size_t numSamples) noexcept
{
    if (numSamples == 0)
        return;

    // Locals, so that neither the coefficients nor the states are stored back between samples.
    const auto c0 = b0, c1 = b1, c2 = b2, d1 = a1, d2 = a2;
    auto z1 = state1, z2 = state2;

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

    state1 = z1;
    state2 = z2;
}
