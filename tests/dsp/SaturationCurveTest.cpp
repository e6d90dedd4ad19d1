/*
 * Checks the transfer curve of SaturationStage by itself, then holds its block processing to its
 * per-sample function bit for bit. The curve tests take their stage from curveAtDrive, where the
 * gains around the curve cancel, so readings can be set directly against (4/pi) atan (drive u) /
 * drive. The block test instead uses trim, partial intensity and compensation together, and
 * repeats contiguous and strided calls for each kernel that KernelChoices::forEachKernel selects.
 */
#include "dsp/SaturationStage.h"
#include "support/KernelChoices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
    // Comparing bits tells -0 from 0, which == would not. Copying with memcpy reads them without
    // breaking the aliasing rules.
    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // The curve alone: full intensity and a total output gain of 0 dB (output -2.5 dB, no compensation).
    SaturationStage curveAtDrive (double drive)
    {
        SaturationSettings settings;
        settings.drive = drive;
        settings.intensityPercent = 100.0f;
        settings.outputDb = -2.5f;
        return SaturationStage (settings);
    }

    // The input level in dBFS at which the curve falls 1 dB below its small-signal line, by bisection.
    double oneDbCompressionLevel (const SaturationStage& curve)
    {
        // For small u the arctangent equals its argument and the drive cancels, which leaves 4/pi
        // at each drive.
        const auto slope = 4.0 / juce::MathConstants<double>::pi;
        auto compressionDb = [&] (double u) { return 20.0 * std::log10 (slope * u / curve.processSample (static_cast<float> (u))); };
        // The bracket must enclose the 1 dB point. It does for the table's drives: at drive 10 the
        // low end is compressed by far less than 0.001 dB, at drive 1 the high end by more than 16
        // dB.
        double low = 1.0e-3, high = 10.0;

        for (int i = 0; i < 60; ++i)
        {
            // The geometric mean halves the interval in decibels: the first step tries 0.1, midway
            // between -60 and +20 dBFS.
            const auto middle = std::sqrt (low * high);
            (compressionDb (middle) < 1.0 ? low : high) = middle;
        }

        return 20.0 * std::log10 (low);
    }
}

TEST (SaturationCurve, MatchesTheTableOfLevelsCeilingsAndKnees)
{
    struct Row
    {
        double drive, wetAtOne, wetAtOneDb, ceiling, kneeDbfs;
    };
    // For drive 5, (4/pi) atan (5) / 5 = 0.3497 and the ceiling is 2/5. The knee moves down by 20
    // log10 (drive), since compression depends only on drive times u: -3.96 dBFS at drive 1
    // becomes -23.96 at drive 10.
    const Row table[] {
        { 1.0, 1.0000, 0.00, 2.0000, -3.96 },
        { 2.0, 0.7048, -3.04, 1.0000, -9.98 },
        { 5.0, 0.3497, -9.13, 0.4000, -17.94 },
        { 10.0, 0.1873, -14.55, 0.2000, -23.96 },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.drive);
        const auto curve = curveAtDrive (row.drive);
        const auto wet = curve.processSample (1.0f);

        // Each tolerance is half a unit of the last decimal printed in the table.
        EXPECT_NEAR (wet, row.wetAtOne, 5.0e-5);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (wet), row.wetAtOneDb, 5.0e-3);
        EXPECT_NEAR (oneDbCompressionLevel (curve), row.kneeDbfs, 5.0e-3);

        // In single precision the curve reaches the float nearest 2/drive, never beyond it.
        const auto huge = curve.processSample (1.0e30f);
        // The bound is rounded to float first: 0.4 as a float lies slightly above 0.4 as a double,
        // so the unrounded bound could reject a correct result.
        EXPECT_LE (huge, static_cast<float> (2.0 / row.drive));
        EXPECT_NEAR (huge, row.ceiling, 1.0e-6);
        EXPECT_EQ (curve.processSample (-1.0e30f), -huge);
    }
}

TEST (SaturationCurve, IsOddWithTheSmallSignalSlopeFourOverPiAtEveryDrive)
{
    for (auto drive : { 1.0, 1.7, 4.2, 10.0 })
    {
        SCOPED_TRACE (drive);
        const auto curve = curveAtDrive (drive);

        EXPECT_EQ (curve.processSample (0.0f), 0.0f);
        // At drive 10 the driven value is 0.001, where the arctangent's cubic term is a relative
        // 3.3e-7, well inside the tolerance.
        EXPECT_NEAR (curve.processSample (1.0e-4f) / 1.0e-4f, 4.0 / juce::MathConstants<double>::pi, 1.0e-5);

        for (auto u : { 1.0e-3f, 0.1f, 0.5f, 1.0f, 3.0f, 100.0f })
            EXPECT_EQ (curve.processSample (-u), -curve.processSample (u)) << "u = " << u;
    }
}

TEST (SaturationCurve, DriveOneMapsFullScaleToExactlyFullScale)
{
    const auto curve = curveAtDrive (1.0);
    // atan (1) is pi/4, which 4/pi cancels. The comparison is exact, so the rounding has to land
    // on 1 as well.
    EXPECT_EQ (curve.processSample (1.0f), 1.0f);
    EXPECT_EQ (curve.processSample (-1.0f), -1.0f);
}

TEST (SaturationCurve, FedOneSineItAddsOnlyOddHarmonics)
{
    const auto curve = curveAtDrive (6.0);
    // Whole cycles keep the harmonics apart in the sums below. The even period also makes odd
    // harmonics beyond the 32nd fold onto odd ones, so the even bins stay empty.
    constexpr int period = 64, cycles = 16;
    std::vector<float> samples;

    for (int i = 0; i < period * cycles; ++i)
        samples.push_back (curve.processSample (0.8f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * i / period))));

    // Correlates with a cosine and a sine at k cycles per period; the factor 2/N turns the sum
    // into an amplitude. For k = 0 it gives twice the mean, which only tightens that check.
    auto harmonic = [&] (int k) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * k * static_cast<double> (i) / period;
            re += samples[i] * std::cos (phase);
            im += samples[i] * std::sin (phase);
        }
        return std::sqrt (re * re + im * im) * 2.0 / static_cast<double> (samples.size());
    };

    EXPECT_GT (harmonic (3), 0.01);
    EXPECT_GT (harmonic (5), 0.001);
    for (int k : { 0, 2, 4, 6 })
        EXPECT_LT (harmonic (k), 1.0e-6) << "harmonic " << k;
}

namespace
{
    void expectBlocksGiveThePerSampleResults (const SaturationStage& stage)
    {
        // Lengths around the lanes of every instruction set and the strided channel's runs, so partial
        // registers and runs are covered; extreme and denormal values among the samples, and values at
        // the bounds of the arctangent's intervals (once driven).
        const float extremes[] { 0.0f, -0.0f, 1.0e-30f, -1.0e30f, std::numeric_limits<float>::infinity(), 3.0e-39f, -1.0e-45f,
                                 0.4375f / 7.3f, -0.6875f / 7.3f, 1.1875f / 7.3f, 2.4375f / 7.3f, 33554432.0f / 7.3f };

        KernelChoices::forEachKernel ([&] {
            for (size_t length : { 0, 1, 3, 4, 5, 7, 8, 9, 17, 255, 256, 257, 600 })
            {
                // Seeding with the length gives each kernel the same samples and makes a failure
                // repeatable.
                juce::Random random (static_cast<juce::int64> (length));
                std::vector<float> samples (length);
                for (auto& sample : samples)
                    sample = (random.nextFloat() * 2.0f - 1.0f) * 3.0f;
                // Extremes go to even positions, between ordinary values. All twelve fit from
                // length 23 on; length 17 holds the first nine.
                for (size_t i = 0; i < std::size (extremes) && 2 * i < length; ++i)
                    samples[2 * i] = extremes[i];

                // The strided buffer is filled with 1 so that a write to the samples in between
                // shows up.
                auto processed = samples, strided = std::vector<float> (2 * length, 1.0f);
                stage.process (processed.data(), processed.size());

                for (size_t i = 0; i < length; ++i)
                    strided[2 * i] = samples[i];

                stage.process (strided.data(), length, 2);

                for (size_t i = 0; i < length; ++i)
                {
                    const auto expected = stage.processSample (samples[i]);
                    ASSERT_EQ (bitsOf (processed[i]), bitsOf (expected)) << "length " << length << ", sample " << i << ": " << processed[i] << " instead of " << expected;
                    ASSERT_EQ (bitsOf (strided[2 * i]), bitsOf (expected)) << "strided, length " << length << ", sample " << i;
                    ASSERT_EQ (strided[2 * i + 1], 1.0f) << "strided, length " << length << ": the sample between was changed";
                }
            }
        });
    }
}

TEST (SaturationCurve, BlockProcessingGivesExactlyThePerSampleResults)
{
    // A drive that no float equals (the editor's knob sets such ones) and one that is a float, as a
    // parameter's is: the lanes multiply the latter in float, which must round as the double does.
    for (auto drive : { 7.3, static_cast<double> (7.3f) })
    {
        // The two drives differ only from the seventh decimal on, so the trace needs the extra
        // digits to tell them apart.
        SCOPED_TRACE (juce::String (drive, 17));
        SaturationSettings settings;
        settings.inputDb = 4.7f;
        settings.drive = drive;
        settings.intensityPercent = 63.0f;
        settings.outputDb = -3.1f;
        settings.gainCompensationOn = true;
        expectBlocksGiveThePerSampleResults (SaturationStage (settings));
    }
}
