/*
 * Checks the arithmetic of the saturation stage on its own, without filters or oversampling.
 * Decibel settings become an input gain, a dry/wet blend and an output gain, and the tests compare
 * these with worked values and then with what single samples come out as. The last test holds a
 * stage that is updated in place against one newly built from the same settings.
 */
#include "dsp/SaturationStage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    SaturationSettings settingsWith (float inputDb, double drive, float intensity, float outputDb, bool compensation)
    {
        SaturationSettings settings;
        settings.inputDb = inputDb;
        settings.drive = drive;
        settings.intensityPercent = intensity;
        settings.outputDb = outputDb;
        settings.gainCompensationOn = compensation;
        return settings;
    }

    SaturationStage stageWith (float inputDb, double drive, float intensity, float outputDb, bool compensation)
    {
        return SaturationStage (settingsWith (inputDb, drive, intensity, outputDb, compensation));
    }
}

TEST (GainStaging, GainsFollowTheirDecibelValues)
{
    struct Row
    {
        float inputDb;
        double drive;
        float intensity, outputDb;
        bool compensation;
        double inputGain, outputGain;
    };
    // The output gain carries a fixed +2.5 dB, so 0 dB gives 10^(2.5/20) = 1.3335 and -12 dB gives
    // -9.5 dB, or 0.3350. With drive 10 at full intensity, compensation adds 9 dB: 11.5 dB in all,
    // or 3.7584. The input gain has no such offset.
    const Row table[] {
        { 12.0f, 1.0, 0.0f, 0.0f, false, 3.9811, 1.3335 },
        { -12.0f, 1.0, 0.0f, 0.0f, false, 0.2512, 1.3335 },
        { 0.0f, 1.0, 0.0f, -12.0f, false, 1.0, 0.3350 },
        { 0.0f, 1.0, 0.0f, 12.0f, false, 1.0, 5.3088 },
        { 0.0f, 10.0, 100.0f, 0.0f, true, 1.0, 3.7584 },
        { 0.0f, 10.0, 100.0f, 0.0f, false, 1.0, 1.3335 },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE ("input " + juce::String (row.inputDb) + ", output " + juce::String (row.outputDb));
        const auto stage = stageWith (row.inputDb, row.drive, row.intensity, row.outputDb, row.compensation);
        // The table is rounded to four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR (stage.getInputGain(), row.inputGain, 5.0e-5);
        EXPECT_NEAR (stage.getOutputGain(), row.outputGain, 5.0e-5);
    }
}

TEST (GainStaging, CompensationAddsDriveMinusOneTimesTheBlendInDecibels)
{
    struct Row
    {
        double drive;
        float intensity;
        double compensationDb;
    };
    // For drive 5.5 at intensity 50 the sum is (5.5 - 1) * 0.5 = 2.25 dB. Drive 1 or intensity 0
    // makes one factor zero, so nothing is added.
    const Row table[] {
        { 1.0, 100.0f, 0.0 },
        { 2.0, 100.0f, 1.0 },
        { 5.5, 100.0f, 4.5 },
        { 10.0, 100.0f, 9.0 },
        { 1.0, 50.0f, 0.0 },
        { 2.0, 50.0f, 0.5 },
        { 5.5, 50.0f, 2.25 },
        { 10.0, 50.0f, 4.5 },
        { 10.0, 0.0f, 0.0 },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE ("drive " + juce::String (row.drive) + ", intensity " + juce::String (row.intensity));
        const auto on = stageWith (0.0f, row.drive, row.intensity, 0.0f, true);
        const auto off = stageWith (0.0f, row.drive, row.intensity, 0.0f, false);
        // The ratio of the two gains cancels the fixed offset and leaves the compensation alone.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (on.getOutputGain() / off.getOutputGain()), row.compensationDb, 1.0e-5);
    }
}

TEST (GainStaging, TheBlendIsExactAtItsEnds)
{
    EXPECT_EQ (stageWith (0.0f, 1.0, 100.0f, 0.0f, false).getMix(), 1.0f);
    EXPECT_EQ (stageWith (0.0f, 1.0, 50.0f, 0.0f, false).getMix(), 0.5f);
    EXPECT_EQ (stageWith (0.0f, 1.0, 0.0f, 0.0f, false).getMix(), 0.0f);

    // Intensity 0: the output is g_out u whatever the drive.
    for (auto drive : { 1.0, 3.0, 10.0 })
    {
        // Compensation is on, yet adds nothing because the blend is zero. The total is 6 dB in and
        // 3 + 2.5 dB out, 11.5 dB for each of the drives.
        const auto stage = stageWith (6.0f, drive, 0.0f, 3.0f, true);
        for (auto x : { 0.01f, 0.5f, -0.9f, 2.0f })
            EXPECT_FLOAT_EQ (stage.processSample (x), stage.getOutputGain() * stage.getInputGain() * x);
    }

    // Intensity 100: nothing of the dry signal is left, so a huge input stays at the curve's ceiling.
    const auto wetOnly = stageWith (0.0f, 4.0, 100.0f, -2.5f, false);
    // An output setting of -2.5 dB cancels the fixed offset, so the output gain is 1 and the
    // curve's ceiling at drive 4, 0.5, is read directly. Even a small dry share of an input of a
    // million would swamp it.
    EXPECT_NEAR (wetOnly.processSample (1.0e6f), 0.5f, 1.0e-6f);
}

TEST (GainStaging, SmallSignalGainOfTheStageAtFullIntensity)
{
    // g_in (mix 4/pi + 1 - mix) g_out; with the 0.75 of the filters it gives the chain +2.10 dB
    // (compensation off) and +2.10 + (drive - 1) dB (compensation on).
    for (auto drive : { 1.0, 3.0, 10.0 })
        for (auto compensation : { false, true })
        {
            // With the input at 0 dB and full blend, 0.75 * 4/pi * 1.3335 is about 1.273, or +2.10
            // dB. Compensation at drive 3 raises that to 4.10 dB. The input of 1e-5 keeps the
            // curve in its straight part even at drive 10.
            const auto stage = stageWith (0.0f, drive, 100.0f, 0.0f, compensation);
            const auto chainGainDb = juce::Decibels::gainToDecibels (0.75 * stage.processSample (1.0e-5f) / 1.0e-5);
            EXPECT_NEAR (chainGainDb, 2.10 + (compensation ? drive - 1.0 : 0.0), 5.0e-3) << "drive " << drive;
        }
}

TEST (GainStaging, AnUpdatedStageRunsAsANewOneForTheSameSettings)
{
    // Each row changes one setting from the row before, the last only the sign of a zero, so that a
    // setting the update overlooks keeps the gains of the row before.
    struct Row
    {
        float inputDb;
        double drive;
        float intensity, outputDb;
        bool compensation;
    };
    const Row table[] {
        { 0.0f, 5.0, 80.0f, 0.0f, false },
        { 3.0f, 5.0, 80.0f, 0.0f, false },
        { 3.0f, 7.3, 80.0f, 0.0f, false },
        { 3.0f, 7.3, 40.0f, 0.0f, false },
        { 3.0f, 7.3, 40.0f, -6.0f, false },
        { 3.0f, 7.3, 40.0f, -6.0f, true },
        { 3.0f, 7.3, 0.0f, -6.0f, true },
        { 3.0f, 7.3, -0.0f, -6.0f, true },
    };

    // One stage lives through all the rows, so it always holds the gains of the previous settings
    // when the next ones arrive.
    auto updated = stageWith (0.0f, 1.0, 0.0f, 0.0f, false);

    for (const auto& row : table)
    {
        SCOPED_TRACE ("drive " + juce::String (row.drive) + ", intensity " + juce::String (row.intensity));
        const auto settings = settingsWith (row.inputDb, row.drive, row.intensity, row.outputDb, row.compensation);
        const SaturationStage fresh (settings);
        updated.update (settings);

        // Both zeros are among the inputs because the sign of a zero result can depend on the sign
        // of the blend, which is all that the last row changes.
        for (auto x : { 0.0f, -0.0f, 0.3f, -1.7f })
        {
            const auto a = updated.processSample (x), b = fresh.processSample (x);
            // Compares bits, since == takes 0.0f and -0.0f as equal and would miss a difference in
            // sign.
            EXPECT_EQ (std::memcmp (&a, &b, sizeof (float)), 0) << "x " << x << ": " << a << " instead of " << b;
        }
    }
}
