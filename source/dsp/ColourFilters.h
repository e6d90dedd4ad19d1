#pragma once

#include <juce_dsp/juce_dsp.h>

// The emphasis pair (a high-shelf lift and a low-shelf cut) before the saturation and the mirrored
// de-emphasis pair after it. All four share one corner frequency, which the colour control moves,
// so the de-emphasis pair stays the inverse of the emphasis pair (up to 0.75) at every colour.
namespace ColourFilters
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    inline constexpr float cornerAtUnitColour = 400.0f;
    inline constexpr float lowestCorner = 20.0f;
    inline constexpr double highestCornerPerSampleRate = 0.45;

    // Single-precision shelves whose corner lies much further below the rate put their poles so
    // close to z = 1 that rounding moves them onto or beyond it (40 Hz at 768 kHz rings up without
    // end), so at the highest rates the lowest corner rises with the rate.
    inline constexpr double lowestCornerPerSampleRate = 1.0 / 5000.0;
    inline constexpr float shelfQ = 0.5f;
    inline constexpr float liftGain = 1.5f;
    inline constexpr float cutGain = 0.5f;

    // At colour 1 this is exactly 400 Hz, so the coefficients are those of the fixed design.
    inline float cornerFrequency (float colour, double sampleRate) noexcept
    {
        const auto highestCorner = static_cast<float> (highestCornerPerSampleRate * sampleRate);
        const auto lowest = juce::jmax (lowestCorner, static_cast<float> (lowestCornerPerSampleRate * sampleRate));
        return juce::jmin (highestCorner, juce::jmax (lowest, cornerAtUnitColour * colour));
    }

    // clang-format off
    inline std::array<float, 6> preHighShelf (double sampleRate, float corner)   { return Design::makeHighShelf (sampleRate, corner, shelfQ, liftGain); }
    inline std::array<float, 6> preLowShelf (double sampleRate, float corner)    { return Design::makeLowShelf (sampleRate, corner, shelfQ, cutGain); }
    inline std::array<float, 6> postHighShelf (double sampleRate, float corner)  { return Design::makeHighShelf (sampleRate, corner, shelfQ, cutGain); }
    inline std::array<float, 6> postLowShelf (double sampleRate, float corner)   { return Design::makeLowShelf (sampleRate, corner, shelfQ, liftGain); }
    // clang-format on
}
