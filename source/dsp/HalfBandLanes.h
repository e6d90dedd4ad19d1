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
// independent, and run side by side in eight lanes; and the first three sections work on a frame
// while the last three work on the frame before. So four feedback chains run at once, and no frame
// waits for all six sections of the one before; each section still sees its samples in their order.
namespace HalfBandLanes
{
    namespace
    {
        using Lanes::Float4;

        constexpr size_t numSections = HalfBandSections::perPath;
        constexpr size_t firstHalf = numSections / 2;

        template <typename Floats>
        VELORINA_LANES_INLINE Floats allpass (Floats coefficient, Floats& state, Floats input) noexcept
        {
            const auto output = coefficient * input + state;
            state = input - coefficient * output;
            return output;
        }

        // Each of numFrames frames' lanes through all sections in order, input (i) giving frame i's
        // and output (i, lanes) taking what the last section gives for it.
        template <typename Floats, typename Input, typename Output>
        VELORINA_LANES_INLINE void throughSections (const Floats (&coefficients)[numSections], Floats (&states)[numSections], size_t numFrames,
                                                    Input&& input, Output&& output) noexcept
        {
            if (numFrames == 0)
                return;

            auto between = input (0);

            for (size_t k = 0; k < firstHalf; ++k)
                between = allpass (coefficients[k], states[k], between);

            for (size_t i = 1; i < numFrames; ++i)
            {
                auto newer = input (i), older = between;

                for (size_t k = 0; k < firstHalf; ++k)
                {
                    newer = allpass (coefficients[k], states[k], newer);
                    older = allpass (coefficients[firstHalf + k], states[firstHalf + k], older);
                }

                output (i - 1, older);
                between = newer;
            }

            for (size_t k = firstHalf; k < numSections; ++k)
                between = allpass (coefficients[k], states[k], between);

            output (numFrames - 1, between);
        }

        // Both paths filter the same input frame; the direct path gives the even output frame, the
        // delayed path the odd one, which are the four lanes as they lie in memory.
        VELORINA_LANES_INLINE Float4 upInput (const float* input, size_t frame) noexcept { return Lanes::loadPairTwice (input + 2 * frame); }
        VELORINA_LANES_INLINE void upOutput (float* output, size_t frame, Float4 filtered) noexcept { Lanes::store (output + 4 * frame, filtered); }

        // The even frame enters the direct path, the odd one the delayed path; each output frame is
        // the mean of the direct path's output and the delayed path's output of the frame before.
        VELORINA_LANES_INLINE Float4 downInput (const float* input, size_t frame) noexcept { return Lanes::load<Float4> (input + 4 * frame); }

        VELORINA_LANES_INLINE void downOutput (float* output, size_t frame, Float4 filtered, Float4& lastDelayed) noexcept
        {
            Lanes::storeLowPair (output + 2 * frame, (Lanes::highPairs (lastDelayed, lastDelayed) + filtered) * 0.5f);
            lastDelayed = filtered;
        }

        // The up-sampling in the lower four lanes and the down-sampling in the upper four; Eight is
        // Float8 where registers hold eight lanes, Float4Pair elsewhere.
        template <typename Eight>
        VELORINA_LANES_INLINE void upAndDownSideBySide (HalfBandSections& sections, const HalfBandRuns& runs, size_t numFrames) noexcept
        {
            Eight coefficients[numSections], states[numSections];

            for (size_t k = 0; k < numSections; ++k)
            {
                coefficients[k] = Lanes::join<Eight> (sections.coefficients[k], sections.coefficients[k]);
                states[k] = Lanes::join<Eight> (sections.upStates[k], sections.downStates[k]);
            }

            auto lastDelayed = sections.lastDelayedOutput;
            throughSections (
                coefficients, states, numFrames,
                [&runs] (size_t i) { return Lanes::join<Eight> (upInput (runs.upInput, i), downInput (runs.downInput, i)); },
                [&] (size_t i, Eight filtered) {
                    upOutput (runs.upOutput, i, Lanes::lowHalf (filtered));
                    downOutput (runs.downOutput, i, Lanes::highHalf (filtered), lastDelayed);
                });

            for (size_t k = 0; k < numSections; ++k)
            {
                sections.upStates[k] = Lanes::lowHalf (states[k]);
                sections.downStates[k] = Lanes::highHalf (states[k]);
            }

            sections.lastDelayedOutput = lastDelayed;
        }

        // The sections' coefficients and one direction's states, as locals that stay in registers.
        struct FourLanes
        {
            Float4 coefficients[numSections], states[numSections];

            VELORINA_LANES_INLINE FourLanes (const HalfBandSections& sections, const Float4 (&sectionStates)[numSections]) noexcept
            {
                for (size_t k = 0; k < numSections; ++k)
                {
                    coefficients[k] = sections.coefficients[k];
                    states[k] = sectionStates[k];
                }
            }

            VELORINA_LANES_INLINE void storeStates (Float4 (&sectionStates)[numSections]) const noexcept
            {
                for (size_t k = 0; k < numSections; ++k)
                    sectionStates[k] = states[k];
            }
        };

        VELORINA_LANES_INLINE void upsample (HalfBandSections& sections, const float* input, float* output, size_t numFrames) noexcept
        {
            FourLanes lanes (sections, sections.upStates);
            throughSections (
                lanes.coefficients, lanes.states, numFrames, [input] (size_t i) { return upInput (input, i); },
                [output] (size_t i, Float4 filtered) { upOutput (output, i, filtered); });
            lanes.storeStates (sections.upStates);
        }

        VELORINA_LANES_INLINE void downsample (HalfBandSections& sections, const float* input, float* output, size_t numFrames) noexcept
        {
            FourLanes lanes (sections, sections.downStates);
            auto lastDelayed = sections.lastDelayedOutput;
            throughSections (
                lanes.coefficients, lanes.states, numFrames, [input] (size_t i) { return downInput (input, i); },
                [output, &lastDelayed] (size_t i, Float4 filtered) { downOutput (output, i, filtered, lastDelayed); });
            lanes.storeStates (sections.downStates);
            sections.lastDelayedOutput = lastDelayed;
        }

        // Both directions side by side for as many frames as both have, the rest of either alone.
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
