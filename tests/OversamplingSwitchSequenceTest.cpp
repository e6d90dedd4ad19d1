/*
 * Steps the oversampling switch by hand, without a processor, timer or audio thread, and checks
 * its state after each tick. A restart stores the new choice in an atomic shared with the caller
 * and starts the count at zero; ticks then take the oversampler out of the path, ask for the
 * rebuild through a true return value, and put it back. Ticks come either one by one or from
 * counted samples, and completing ends the sequence early. The atomic is declared before the
 * switch that uses it, so it outlives it.
 */
#include "OversamplingSwitch.h"

#include <gtest/gtest.h>

namespace
{
    // Ticks after a change at which the oversampler leaves the path, is rebuilt and comes back.
    constexpr int leaveTick = 5, rebuildTick = 10, returnTick = 15;
}

TEST (OversamplingSwitchSequence, AChangeLeavesRebuildsAndReturnsAtItsTicks)
{
    // 2.5 lies between the whole choices but above 1, so the switch still treats it as needing the
    // oversampler.
    for (auto choice : { 1.0f, 2.0f, 2.5f, 4.0f })
    {
        SCOPED_TRACE ("choice " + std::to_string (choice));
        std::atomic<float> oversamplingChoice { 1.0f };
        OversamplingSwitch oversamplingSwitch (oversamplingChoice);
        oversamplingSwitch.restart (choice);

        const auto needsOversampler = choice > 1.0f;
        EXPECT_EQ (oversamplingChoice.load(), choice);
        EXPECT_EQ (oversamplingSwitch.isOversamplerInPath(), needsOversampler);

        // Running to tick 30 covers the sequence and as many ticks again, in which nothing more
        // may happen.
        for (int ticks = 1; ticks <= 2 * returnTick; ++ticks)
        {
            SCOPED_TRACE ("tick " + std::to_string (ticks));
            EXPECT_EQ (oversamplingSwitch.tick(), ticks == rebuildTick);
            // For choice 4 the oversampler is in the path at ticks 1 to 4, out at 5 to 14 and in
            // again from 15. For choice 1 it stays out throughout.
            EXPECT_EQ (oversamplingSwitch.isOversamplerInPath(), needsOversampler && (ticks < leaveTick || ticks >= returnTick));
            EXPECT_EQ (oversamplingSwitch.isPending(), ticks < returnTick);
            // The count reads 14 just before the end and falls back to 0 at tick 15, when the
            // sequence is over.
            EXPECT_EQ (oversamplingSwitch.getTickCount(), ticks < returnTick ? ticks : 0);
        }
    }
}

TEST (OversamplingSwitchSequence, ANewChangeRestartsTheCountAndDropsTheEarlierSteps)
{
    std::atomic<float> oversamplingChoice { 1.0f };
    OversamplingSwitch oversamplingSwitch (oversamplingChoice);
    oversamplingSwitch.restart (4.0f);

    // Seven ticks stop between leaving at 5 and rebuilding at 10, so the oversampler is out of the
    // path when the next change arrives.
    for (int ticks = 0; ticks < 7; ++ticks)
        oversamplingSwitch.tick();

    oversamplingSwitch.restart (3.0f);
    EXPECT_TRUE (oversamplingSwitch.isOversamplerInPath());
    EXPECT_EQ (oversamplingSwitch.getTickCount(), 0);

    int rebuilds = 0;

    // Had the first change kept its count, its rebuild would come at tick 3 here, since 7 + 3 =
    // 10.
    for (int ticks = 1; ticks <= 2 * returnTick; ++ticks)
        if (oversamplingSwitch.tick())
        {
            ++rebuilds;
            EXPECT_EQ (ticks, rebuildTick);
        }

    EXPECT_EQ (rebuilds, 1);
    EXPECT_TRUE (oversamplingSwitch.isOversamplerInPath());
}

TEST (OversamplingSwitchSequence, ANewSwitchRunsOnceAndReturnsWithTheChoiceAsItStandsThen)
{
    std::atomic<float> oversamplingChoice { 1.0f };
    OversamplingSwitch oversamplingSwitch (oversamplingChoice);
    // A newly built switch starts with its sequence pending and the oversampler out, even before
    // the first restart.
    EXPECT_TRUE (oversamplingSwitch.isPending());
    EXPECT_FALSE (oversamplingSwitch.isOversamplerInPath());

    // The choice as a preparation reads it from the parameter, without a restart.
    oversamplingChoice = 3.0f;

    // Fourteen ticks, one short of the return; the single tick after the check brings the
    // oversampler back.
    for (int ticks = 1; ticks < returnTick; ++ticks)
        oversamplingSwitch.tick();

    EXPECT_FALSE (oversamplingSwitch.isOversamplerInPath());
    oversamplingSwitch.tick();
    EXPECT_TRUE (oversamplingSwitch.isOversamplerInPath());
    EXPECT_FALSE (oversamplingSwitch.isPending());
}

TEST (OversamplingSwitchSequence, AudioCountsATickForEveryTickLengthAndARestartDropsWhatWasCounted)
{
    constexpr int tickLength = 480;
    std::atomic<float> oversamplingChoice { 1.0f };
    OversamplingSwitch oversamplingSwitch (oversamplingChoice);
    oversamplingSwitch.restart (4.0f);

    // 479 samples fall one short of a tick and are carried over, so the single sample that follows
    // completes it. Both calls return false because tick 1 is not the rebuild tick.
    EXPECT_FALSE (oversamplingSwitch.tickForAudio (tickLength - 1, tickLength));
    EXPECT_EQ (oversamplingSwitch.getTickCount(), 0);
    EXPECT_FALSE (oversamplingSwitch.tickForAudio (1, tickLength));
    EXPECT_EQ (oversamplingSwitch.getTickCount(), 1);

    oversamplingSwitch.restart (3.0f);
    EXPECT_FALSE (oversamplingSwitch.tickForAudio (tickLength - 1, tickLength));
    EXPECT_EQ (oversamplingSwitch.getTickCount(), 0);

    // One long block passes the selecting tick and ends the sequence, counting nothing beyond it.
    EXPECT_TRUE (oversamplingSwitch.tickForAudio (100 * tickLength, tickLength));
    EXPECT_FALSE (oversamplingSwitch.isPending());
    EXPECT_TRUE (oversamplingSwitch.isOversamplerInPath());
    EXPECT_EQ (oversamplingSwitch.getTickCount(), 0);
    // Once the sequence has ended, even a hundred ticks' worth of audio asks for no second
    // rebuild.
    EXPECT_FALSE (oversamplingSwitch.tickForAudio (100 * tickLength, tickLength));
}

TEST (OversamplingSwitchSequence, CompletingEndsTheSequenceWithTheChoiceInThePath)
{
    for (auto choice : { 1.0f, 3.0f })
    {
        std::atomic<float> oversamplingChoice { 1.0f };
        OversamplingSwitch oversamplingSwitch (oversamplingChoice);
        oversamplingSwitch.restart (choice);
        // One tick leaves the sequence running, so completing it here skips the leave, rebuild and
        // return steps still to come.
        oversamplingSwitch.tick();
        oversamplingSwitch.complete();

        EXPECT_FALSE (oversamplingSwitch.isPending());
        EXPECT_EQ (oversamplingSwitch.isOversamplerInPath(), choice > 1.0f);
        EXPECT_EQ (oversamplingSwitch.getTickCount(), 0);
        EXPECT_FALSE (oversamplingSwitch.tick());
    }
}
