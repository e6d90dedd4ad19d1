/*
 * Drives a processor through HostSession the way a host would, and checks the effect on the
 * processor itself. Each test builds its own processor first and the session on top of it, so the
 * session is destroyed before the processor it refers to. Where oversampling is changed through
 * the parameter, the switch completes only after the ticks that follow, so latency is read after
 * them. The last test restores a state instead and runs no ticks.
 */
#include "PluginProcessor.h"
#include "host/HostSession.h"
#include "state/ParameterIDs.h"
#include "support/LatencyListener.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

TEST (HostSession, AppliesOnlyTheLayoutsTheProcessorAccepts)
{
    VelorinaAudioProcessor processor;
    HostSession session (processor);

    EXPECT_TRUE (session.setMainLayout (juce::AudioChannelSet::mono()));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
    // A refused layout must leave the previous one in force, so the count stays at mono's 1.
    EXPECT_FALSE (session.setMainLayout (juce::AudioChannelSet::create5point1()));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (session.setMainLayout (juce::AudioChannelSet::stereo()));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (HostSession, TheHostHearsOfALatencyOnlyWhenItChanges)
{
    VelorinaAudioProcessor processor;
    // Declared before the listener, whose callback holds a reference to it.
    juce::Array<int> told;
    LatencyListener host (processor, [&] (int latency) { told.add (latency); });
    HostSession session (processor);

    session.prepare (48000.0, 512);
    session.prepare (48000.0, 512);
    EXPECT_TRUE (told.isEmpty());

    setParameter (processor, ParameterIDs::oversampling, 4.0f);
    tick (processor, switchSequenceTicks);

    ASSERT_EQ (told.size(), 1);
    EXPECT_GT (told[0], 0);
    EXPECT_EQ (told[0], processor.getLatencySamples());
    EXPECT_EQ (host.getLatest(), told[0]);

    // Preparing again at the new latency repeats a value the host already has, so the count stays
    // at 1.
    session.prepare (48000.0, 512);
    EXPECT_EQ (told.size(), 1);
}

TEST (HostSession, HostBypassKeepsTheTrackInTime)
{
    for (auto choice : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (choice);
        VelorinaAudioProcessor processor;
        LatencyListener host (processor);
        HostSession session (processor);
        session.prepare (48000.0, 512);
        setParameter (processor, ParameterIDs::oversampling, choice);
        tick (processor, switchSequenceTicks);

        const auto latency = host.getLatest();
        EXPECT_EQ (latency, processor.getLatencySamples());
        EXPECT_EQ (latency > 0, choice > 1.0f);

        juce::AudioBuffer<float> input (2, 4 * 512);
        // The fixed seed gives the same noise on each run, within -0.5 to 0.5.
        juce::Random random (3);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (channel, i, random.nextFloat() - 0.5f);

        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += 512)
        {
            // Refers to output's own samples without copying, so processing happens in place while
            // input stays intact for the comparison.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
            session.process (block, true);
        }

        EXPECT_TRUE (isDelayedCopy (input, output, latency));
    }
}

TEST (HostSession, AStateRestoredBetweenBlocksIsInForceFromTheNextBlock)
{
    juce::MemoryBlock eightTimes;
    {
        VelorinaAudioProcessor saved;
        setParameter (saved, ParameterIDs::oversampling, 3.0f);
        saved.getStateInformation (eightTimes);
    }

    VelorinaAudioProcessor processor;
    HostSession session (processor);
    session.prepare (48000.0, 512);
    playSilence (processor, 512);

    const char notAState[] = "not a state";
    EXPECT_FALSE (session.restoreState (notAState, (int) sizeof (notAState)));
    EXPECT_EQ (oversamplingFactor (processor), 1u);

    ASSERT_TRUE (session.restoreState (eightTimes.getData(), (int) eightTimes.getSize()));
    playSilence (processor, 512);
    // One block was enough: no ticks ran between the restore and this check.
    EXPECT_FALSE (switchPending (processor));
    EXPECT_TRUE (oversamplerInPath (processor));
    EXPECT_EQ (oversamplingFactor (processor), 8u);
}
