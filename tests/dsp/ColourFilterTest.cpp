/*
 * Checks the four colour shelves by their frequency response instead of by audio. DesignedFilters
 * runs a processor for one block and then reads magnitude and phase from the coefficients it
 * holds. The tests compare these with tabulated values and with the rule that the two pairs cancel
 * to a flat 0.75, and the last one calls the corner calculation directly.
 */
#include "dsp/ColourFilters.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Shelf = SignalChain::Shelf;

    // The coefficient objects the processor filtered its last block with.
    struct DesignedFilters
    {
        // The colour is set after prepareToPlay, so a block has to run before the coefficients can
        // reflect it. It is silent because only the coefficients are read, never the audio.
        explicit DesignedFilters (double sampleRate, float colour = 1.0f)
        {
            processor.prepareToPlay (sampleRate, 64);
            setParameter (processor, ParameterIDs::color, colour);
            juce::AudioBuffer<float> block (2, 64);
            block.clear();
            processInBlocks (processor, block, 64);
        }

        double emphasisDb (double frequency) const
        {
            // Filters in series multiply their magnitudes, so the product is taken before
            // converting to decibels.
            return juce::Decibels::gainToDecibels (magnitude (Shelf::preHigh, frequency) * magnitude (Shelf::preLow, frequency), -300.0);
        }

        double deEmphasisDb (double frequency) const
        {
            return juce::Decibels::gainToDecibels (magnitude (Shelf::postHigh, frequency) * magnitude (Shelf::postLow, frequency), -300.0);
        }

        double allFour (double frequency) const
        {
            return magnitude (Shelf::preHigh, frequency) * magnitude (Shelf::preLow, frequency)
                * magnitude (Shelf::postHigh, frequency) * magnitude (Shelf::postLow, frequency);
        }

        double phaseOfAllFour (double frequency) const
        {
            double phase = 0.0;
            // Phases of filters in series add up. The remainder brings the sum into the range -pi
            // to pi, so a total just short of a full turn reads as slightly negative instead of
            // close to 6.28.
            for (auto* filter : allShelves (processor))
                phase += filter->getPhaseForFrequency (frequency, preparedSampleRate (processor));
            return std::remainder (phase, juce::MathConstants<double>::twoPi);
        }

        double magnitude (Shelf which, double frequency) const
        {
            return magnitude (shelf (processor, which), frequency);
        }

        double magnitude (const Coefficients& c, double frequency) const
        {
            // Uses the rate the processor was prepared with, because the same coefficients
            // describe another response at another rate.
            return c.getMagnitudeForFrequency (frequency, preparedSampleRate (processor));
        }

        VelorinaAudioProcessor processor;
    };

    // Steps of 7 percent give about ten points per octave from 1 Hz to just below Nyquist. The two
    // values below 1 Hz probe the region where the poles near z = 1 make rounding matter most.
    std::vector<double> logFrequencies (double sampleRate)
    {
        std::vector<double> frequencies { 0.01, 0.5 };
        for (auto f = 1.0; f < 0.5 * sampleRate; f *= 1.07)
            frequencies.push_back (f);
        return frequencies;
    }
}

TEST (ColourFilters, CoefficientsAt48kHz)
{
    struct Row
    {
        const char* name;
        std::array<double, 5> expected;
    };
    // The rows must keep the order in which allShelves returns the filters. Each holds three
    // numerator and two denominator values, the leading denominator being 1. In the first row the
    // numerator sums to 0.003172 and 1 - 1.887347 + 0.890519 does too, so that high shelf passes 0
    // Hz at unity.
    const Row table[] {
        { "preHighShelf", { 1.484536, -2.831814, 1.35045, -1.887347, 0.890519 } },
        { "preLowShelf", { 0.982387, -1.880112, 0.899548, -1.8792, 0.882848 } },
        { "postHighShelf", { 0.508964, -0.956445, 0.449338, -1.913819, 0.915676 } },
        { "postLowShelf", { 1.010417, -1.907007, 0.899796, -1.907541, 0.909678 } },
    };

    const DesignedFilters filters (48000.0);
    const auto actual = allShelves (filters.processor);

    for (size_t f = 0; f < 4; ++f)
    {
        SCOPED_TRACE (table[f].name);
        ASSERT_EQ (actual[f]->coefficients.size(), 5);
        // The table is rounded to six decimals, which alone can cost 5e-7; the tolerance is just
        // above that.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (actual[f]->coefficients[i], table[f].expected[(size_t) i], 5.1e-7) << "coefficient " << i;
    }
}

TEST (ColourFilters, EmphasisPairResponseAndItsMirror)
{
    // clang-format off
    struct Row { double frequency, emphasisDb; };
    // The ends show the shelf gains: -6.02 dB is a factor of 0.5 and 3.52 dB one of 1.5.
    const Row table[] { { 1.0, -6.02 }, { 20.0, -6.00 }, { 100.0, -5.45 }, { 200.0, -4.10 }, { 400.0, -1.25 },
                        { 800.0, 1.60 }, { 1600.0, 2.96 }, { 6400.0, 3.49 }, { 20000.0, 3.52 } };
    // clang-format on

    for (auto sampleRate : { 44100.0, 48000.0 })
    {
        const DesignedFilters filters (sampleRate);

        for (const auto& row : table)
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz rate, at " + juce::String (row.frequency) + " Hz");
            EXPECT_NEAR (filters.emphasisDb (row.frequency), row.emphasisDb, 0.0051);
            // The de-emphasis pair mirrors it about -1.2494 dB.
            EXPECT_NEAR (filters.deEmphasisDb (row.frequency), 2.0 * -1.2494 - row.emphasisDb, 0.01);
        }
    }
}

TEST (ColourFilters, AllFourInSeriesAreAFlatZeroPhaseThreeQuarters)
{
    // Single-precision coefficients meet 2e-4 at 44.1 and 48 kHz; at higher rates the poles sit
    // closer to z = 1 and the deviation near 0 Hz grows towards 1e-3.
    // clang-format off
    struct Row { double sampleRate, tolerance; };
    const Row table[] { { 44100.0, 2.0e-4 }, { 48000.0, 2.0e-4 }, { 88200.0, 1.0e-3 }, { 96000.0, 1.0e-3 },
                        { 176400.0, 1.0e-3 }, { 192000.0, 1.0e-3 } };
    // clang-format on

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.sampleRate);
        const DesignedFilters filters (row.sampleRate);

        for (auto frequency : logFrequencies (row.sampleRate))
        {
            // Zero phase as well as flat magnitude means the second pair undoes the first
            // completely, apart from the constant gain.
            ASSERT_NEAR (filters.allFour (frequency), 0.75, row.tolerance) << frequency << " Hz";
            ASSERT_NEAR (filters.phaseOfAllFour (frequency), 0.0, 1.0e-3) << frequency << " Hz";
        }
    }
}

TEST (ColourFilters, ColourMovesTheCornerAndKeepsTheInverse)
{
    // The emphasis pair reads -1.25 dB at its corner, 400 Hz x colour; the pairs stay inverse.
    // At the lowest corners the single-precision poles sit so close to z = 1 that the response far
    // below the corner drifts by a few hundredths of a dB.
    // clang-format off
    struct Row { float colour; double corner, flatTolerance, shelfToleranceDb; };
    const Row table[] { { 0.1f, 40.0, 5.0e-3, 0.2 }, { 0.5f, 200.0, 5.0e-4, 0.05 }, { 2.0f, 800.0, 2.0e-4, 0.05 },
                        { 4.0f, 1600.0, 2.0e-4, 0.05 }, { 10.0f, 4000.0, 2.0e-4, 0.05 } };
    // clang-format on

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.colour);
        const DesignedFilters filters (48000.0, row.colour);
        EXPECT_NEAR (filters.emphasisDb (row.corner), -1.25, 0.005);
        EXPECT_NEAR (filters.emphasisDb (row.corner / 64.0), -6.0, row.shelfToleranceDb);
        // The upper probe is capped at 23 kHz to stay below the 24 kHz Nyquist limit: a corner of
        // 800 Hz would ask for 25600 Hz, while 40 Hz gives 1280 Hz uncapped.
        EXPECT_NEAR (filters.emphasisDb (juce::jmin (row.corner * 32.0, 23000.0)), 3.5, row.shelfToleranceDb);

        for (auto frequency : logFrequencies (48000.0))
            ASSERT_NEAR (filters.allFour (frequency), 0.75, row.flatTolerance) << frequency << " Hz";
    }
}

TEST (ColourFilters, TheCornerStaysBetween20HzAndJustBelowNyquist)
{
    // clang-format off
    struct Row { float colour; double sampleRate; float corner; };
    // Colour 0.01 asks for 4 Hz and is raised to 20. Colour 10 at 8 kHz asks for 4000 Hz and is
    // held at 0.45 * 8000 = 3600, and colour 100 at 44.1 kHz drops from 40000 to 19845. The
    // comparison is exact, so the limits must be computed in a way that rounds to these floats.
    const Row table[] { { 1.0f, 48000.0, 400.0f }, { 0.1f, 48000.0, 40.0f }, { 0.01f, 48000.0, 20.0f },
                        { 10.0f, 48000.0, 4000.0f }, { 10.0f, 8000.0, 3600.0f }, { 100.0f, 44100.0, 19845.0f } };
    // clang-format on

    for (const auto& row : table)
        EXPECT_EQ (ColourFilters::cornerFrequency (row.colour, row.sampleRate), row.corner)
            << "colour " << row.colour << " at " << row.sampleRate << " Hz";
}
