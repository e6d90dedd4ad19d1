/*
 * Sends known signals through the processor's bypass path and expects them back unchanged apart
 * from a delay of getLatencySamples() samples. Blocks are views into one output buffer that starts
 * as a copy of the input, so processing happens in place and the untouched input remains for
 * comparison. The tests cover bypass from the start, bypass after normal processing, and bypass
 * after the latency has changed.
 */
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

TEST (Bypass, DelaysTheAudioByExactlyTheReportedLatency)
{
    for (auto choice : { 1.0f, 2.0f, 3.0f, 4.0f })
    {
        SCOPED_TRACE (choice);
        VelorinaAudioProcessor processor;
        prepareWithChoice (processor, 48000.0, 512, choice);
        const auto latency = processor.getLatencySamples();
        EXPECT_EQ (latency > 0, choice > 1.0f);

        const auto input = makeTestSignal (2, 512 * 6, 48000.0);
        auto output = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
            processor.processBlockBypassed (block, midi);
        }

        EXPECT_TRUE (isDelayedCopy (input, output, latency));
    }
}

TEST (Bypass, SwitchingBypassOnContinuesTheDelayedInputSeamlessly)
{
    // Blocks shorter than the latency wrap around the delay's ring within one block or across two.
    for (auto blockSize : { 256, 5, 1 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        VelorinaAudioProcessor processor;
        prepareWithChoice (processor, 48000.0, blockSize, 2.0f);
        const auto latency = processor.getLatencySamples();
        // The short blocks must be smaller than the latency, or the wrap-around cases would go
        // untested; for 256 any latency above zero will do.
        ASSERT_GT (latency, blockSize == 256 ? 0 : blockSize);

        const auto numBlocks = 2048 / blockSize;
        const auto input = makeTestSignal (2, blockSize * numBlocks, 48000.0);
        auto output = input;
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            if (block < numBlocks / 2)
                processor.processBlock (view, midi);
            else
                processor.processBlockBypassed (view, midi);
        }

        // With blocks of 5 there are 409 blocks and bypass starts at sample 1020. The first
        // samples compared arrived through processBlock, so normal processing has to keep the
        // bypass delay filled as well.
        for (int i = numBlocks / 2 * blockSize; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (1, i), input.getSample (1, i - latency)) << "sample " << i;
    }
}

TEST (Bypass, FollowsTheLatencyOfEachPreparation)
{
    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, 48000.0, 512, 4.0f);
    const auto sixteenTimes = processor.getLatencySamples();

    setParameter (processor, ParameterIDs::oversampling, 2.0f);
    tick (processor, switchSequenceTicks);
    const auto fourTimes = processor.getLatencySamples();
    ASSERT_NE (fourTimes, sixteenTimes);

    juce::AudioBuffer<float> impulse (2, 512);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    // An impulse at sample 0 shows the delay directly: a delay still set for the former factor
    // would put it at another index.
    processor.processBlockBypassed (impulse, midi);

    EXPECT_EQ (impulse.getSample (0, fourTimes), 1.0f);
    EXPECT_EQ (impulse.getMagnitude (0, 0, 512), 1.0f);
}
