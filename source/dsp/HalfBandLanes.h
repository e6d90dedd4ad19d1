#pragma once

#include "Lanes.h"

// One factor-2 stage of the oversampler: two polyphase paths of allpass sections, for both channels.
// Lanes of each register: the direct path on the left and the right channel, then the delayed path
// on both.
struct HalfBandSections
{
    static constexpr size_t perPath = 6;

    Lanes::Float4 coefficients[perPath];
    Lanes::Float4 upStates[perPath], downStates[perPath];

    // Lanes 2 and 3: the delayed path's output of the last frame down-sampled.
    Lanes::Float4 lastDelayedOutput;
};

// Where a stage runs on frames interleaved left, right: its up-sampling's input and output, its
// down-sampling's input and output, and how many frames (at the lower rate) each has.
struct HalfBandRuns
{
    const float* upInput;
    float* upOutput;
    size_t upFrames;
    const float* downInput;
    float* downOutput;
    size_t downFrames;
};

// A stage's up- and down-sampling, for the baseline and the AVX2 build of the kernels, each section
// as JUCE's stage computes it. The up-sampling of one run and the down-sampling of another are
// independent, and run side by side in eight lanes, so that their feedback chains overlap; each
// still sees its samples in their order.
namespace HalfBandLanes
{
    namespace
    {
        using Lanes::Float4;

        template <typename Floats>
        VELORINA_LANES_INLINE Floats allpass (Floats coefficient, Floats& state, Floats input) noexcept
        {
            const auto output = coefficient * input + state;
            state = input - coefficient * output;
            return output;
        }

        template <typename Floats>
        VELORINA_LANES_INLINE Floats throughSections (const Floats (&coefficients)[HalfBandSections::perPath], Floats (&states)[HalfBandSections::perPath], Floats input) noexcept
        {
            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
                input = allpass (coefficients[i], states[i], input);

            return input;
        }

        // Both paths filter the same input frame; the direct path gives the even output frame, the
        // delayed path the odd one, which are the four lanes as they lie in memory.
        VELORINA_LANES_INLINE Float4 upInput (const float* input, size_t frame) noexcept { return Lanes::loadPairTwice (input + 2 * frame); }
        VELORINA_LANES_INLINE void upOutput (float* output, size_t frame, Float4 filtered) noexcept { Lanes::store (output + 4 * frame, filtered); }

        // The even frame enters the direct path, the odd one the delayed path; each output frame is the
        // mean of the direct path's output and the delayed path's output of the frame before.
        VELORINA_LANES_INLINE Float4 downInput (const float* input, size_t frame) noexcept { return Lanes::load<Float4> (input + 4 * frame); }

        VELORINA_LANES_INLINE void downOutput (float* output, size_t frame, Float4 filtered, Float4& lastDelayed) noexcept
        {
            Lanes::storeLowPair (output + 2 * frame, (Lanes::highPairs (lastDelayed, lastDelayed) + filtered) * 0.5f);
            lastDelayed = filtered;
        }

        VELORINA_LANES_INLINE void upsample (HalfBandSections& sections, const float* input, float* output, size_t numFrames) noexcept
        {
            // Locals, so that the sections' coefficients and states stay in registers.
            Float4 coefficients[HalfBandSections::perPath], states[HalfBandSections::perPath];

            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
            {
                coefficients[i] = sections.coefficients[i];
                states[i] = sections.upStates[i];
            }

            for (size_t i = 0; i < numFrames; ++i)
                upOutput (output, i, throughSections (coefficients, states, upInput (input, i)));

            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
                sections.upStates[i] = states[i];
        }

        VELORINA_LANES_INLINE void downsample (HalfBandSections& sections, const float* input, float* output, size_t numFrames) noexcept
        {
            Float4 coefficients[HalfBandSections::perPath], states[HalfBandSections::perPath];

            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
            {
                coefficients[i] = sections.coefficients[i];
                states[i] = sections.downStates[i];
            }

            auto lastDelayed = sections.lastDelayedOutput;

            for (size_t i = 0; i < numFrames; ++i)
                downOutput (output, i, throughSections (coefficients, states, downInput (input, i)), lastDelayed);

            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
                sections.downStates[i] = states[i];

            sections.lastDelayedOutput = lastDelayed;
        }

        // The up-sampling in the lower four lanes, the down-sampling in the upper four.
        template <typename Eight>
        VELORINA_LANES_INLINE void upAndDownSideBySide (HalfBandSections& sections, const HalfBandRuns& runs, size_t numFrames) noexcept
        {
            Eight coefficients[HalfBandSections::perPath], states[HalfBandSections::perPath];

            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
            {
                coefficients[i] = Lanes::join<Eight> (sections.coefficients[i], sections.coefficients[i]);
                states[i] = Lanes::join<Eight> (sections.upStates[i], sections.downStates[i]);
            }

            auto lastDelayed = sections.lastDelayedOutput;

            for (size_t i = 0; i < numFrames; ++i)
            {
                const auto filtered = throughSections (coefficients, states, Lanes::join<Eight> (upInput (runs.upInput, i), downInput (runs.downInput, i)));
                upOutput (runs.upOutput, i, Lanes::lowHalf (filtered));
                downOutput (runs.downOutput, i, Lanes::highHalf (filtered), lastDelayed);
            }

            for (size_t i = 0; i < HalfBandSections::perPath; ++i)
            {
                sections.upStates[i] = Lanes::lowHalf (states[i]);
                sections.downStates[i] = Lanes::highHalf (states[i]);
            }

            sections.lastDelayedOutput = lastDelayed;
        }

        // Eight is the type of eight lanes: Float8 where registers hold them, Float4Pair elsewhere.
        template <typename Eight>
        VELORINA_LANES_INLINE void run (HalfBandSections& sections, const HalfBandRuns& runs) noexcept
        {
            const auto together = runs.upFrames < runs.downFrames ? runs.upFrames : runs.downFrames;

            if (together > 0)
                upAndDownSideBySide<Eight> (sections, runs, together);

            if (runs.upFrames > together)
                upsample (sections, runs.upInput + 2 * together, runs.upOutput + 4 * together, runs.upFrames - together);

            if (runs.downFrames > together)
                downsample (sections, runs.downInput + 4 * together, runs.downOutput + 2 * together, runs.downFrames - together);
        }
    }
}
