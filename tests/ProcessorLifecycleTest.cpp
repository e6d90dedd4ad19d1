/*
 * Drives a complete processor the way a host does: parameters are set, the processor is prepared,
 * blocks are sent and the timer is called by hand, then latency, oversampling factor, meters and
 * samples are read back. The order of these calls is the subject of the tests: a change of
 * oversampling may be in force from the first block, or pass through a sequence of timer ticks.
 * Each test builds its own processors, so nothing carries over between them. Where two processors
 * or two buffers must agree, samples are compared exactly, without a tolerance.
 */
#include "support/DelayMeasurement.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

// Equal input and output sets are not enough to be accepted: LCR, quadraphonic and 5.1 are refused
// even when both sides match, and so is any pair with a disabled side.
TEST (ProcessorLifecycle, AcceptsMonoToMonoAndStereoToStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Row
    {
        Set input, output;
        bool accepted;
    };
    const Row table[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    VelorinaAudioProcessor processor;

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.input.getDescription() + " in, " + row.output.getDescription() + " out");
        juce::AudioProcessor::BusesLayout layout;
        // One bus is added per direction because JUCE refuses a layout whose bus counts differ
        // from the processor's before it looks at the channel sets.
        layout.inputBuses.add (row.input);
        layout.outputBuses.add (row.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.accepted);
    }

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // Checking a layout only asks whether it would do and does not apply it, so after all the rows
    // the processor still has its default stereo buses.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorLifecycle, PreparationBuildsTheOversamplerFromTheExactChoice)
{
    struct Row
    {
        float choice;
        size_t factor;
    };
    // The factor follows only from an exact match. Choices 2, 3 and 4 give 4, 8 and 16, while 2.5
    // and 3.99 are neither rounded nor truncated to a neighbour: they run at factor 1, although
    // the choice itself still reads back as 3.99.
    const Row table[] { { 1.0f, 1 }, { 2.0f, 4 }, { 3.0f, 8 }, { 4.0f, 16 }, { 2.5f, 1 }, { 3.99f, 1 } };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.choice);
        VelorinaAudioProcessor processor;
        setParameter (processor, ParameterIDs::oversampling, row.choice);
        processor.prepareToPlay (48000.0, 512);

        EXPECT_FLOAT_EQ (processor.getOversamplingChoice(), row.choice);
        EXPECT_EQ (oversamplingFactor (processor), row.factor);
        EXPECT_EQ (preparedSampleRate (processor), 48000.0);
        EXPECT_EQ (preparedBlockSize (processor), 512);

        // Integer latency makes the oversampler's delay a whole number of samples at the host rate.
        const auto latency = chainLatency (processor);
        EXPECT_EQ (latency, std::floor (latency));
        EXPECT_EQ (processor.getLatencySamples(), static_cast<int> (latency));
        // Latency and oversampling go together: factor 1 must report exactly zero samples, and any
        // higher factor at least one.
        EXPECT_EQ (processor.getLatencySamples() > 0, row.factor > 1);
    }
}

namespace
{
    // Counts announcements instead of comparing latency values, so a latency that dropped to zero
    // and came back during one preparation would still show up, as two changes. Other kinds of
    // change are ignored.
    struct LatencyChangeCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++changes;
        }

        int changes = 0;
    };
}

// Repeats a preparation with the same rate and block size, then switches oversampling off and on
// again. The first must announce nothing to the host, the second must end at the factor and
// latency it began with.
TEST (ProcessorLifecycle, APreparationAgainKeepsTheConfigurationAndResetsTheMeters)
{
    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, 48000.0, 512, 3.0f);
    const auto latency = processor.getLatencySamples();
    LatencyChangeCounter counter;
    // Added only after the first preparation, so the latency set up there is not counted.
    processor.addListener (&counter);

    auto loud = makeTestSignal (2, 2048, 48000.0, 0.9f);
    processInBlocks (processor, loud, 512);
    // Without a meter well above the floor here, the later checks for -100 would prove nothing.
    ASSERT_GT (processor.getOutputLevelLeft(), -20.0f);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (counter.changes, 0);
    setParameter (processor, ParameterIDs::oversampling, 1.0f);
    tick (processor, switchSequenceTicks);
    EXPECT_EQ (counter.changes, 1);
    // The counter is destroyed before the processor, as it was declared later, so it must be taken
    // off the listener list first. The switch back to choice 3 is therefore not counted.
    processor.removeListener (&counter);
    setParameter (processor, ParameterIDs::oversampling, 3.0f);
    tick (processor, switchSequenceTicks);
    EXPECT_EQ (processor.getLatencySamples(), latency);
    EXPECT_EQ (oversamplingFactor (processor), 8u);
    EXPECT_EQ (processor.getInputLevelLeft(), -100.0f);
    EXPECT_EQ (processor.getOutputLevelLeft(), -100.0f);

    // The filters start from rest again: a fresh processor gives the same output.
    VelorinaAudioProcessor fresh;
    prepareWithChoice (fresh, 48000.0, 512, 3.0f);
    fresh.prepareToPlay (48000.0, 512);
    auto a = makeTestSignal (2, 2048, 48000.0, 0.5f);
    auto b = a;
    processInBlocks (processor, a, 512);
    processInBlocks (fresh, b, 512);
    // The first processor has already played a loud signal and been through two switches. Anything
    // left in its filters or oversampler would make the samples differ from the fresh one's, most
    // of all at the start.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "sample " << i;
}

// A host may send more samples than it announced. The result must then be identical, sample for
// sample and on the meters, to the same audio sent in blocks of the prepared size.
TEST (ProcessorLifecycle, ABlockLongerThanPreparedRunsAsTheHostSizedSlices)
{
    for (auto choice : { 1.0f, 4.0f })
    {
        SCOPED_TRACE (choice);
        VelorinaAudioProcessor sliced, whole;

        for (auto* processor : { &sliced, &whole })
        {
            prepareWithChoice (*processor, 48000.0, 256, choice);
            setParameter (*processor, ParameterIDs::intensity, 100.0f);
            setParameter (*processor, ParameterIDs::saturation, 6.0f);
        }

        // 2404 samples: nine full slices of 256 and a remainder of 100, so the short last slice is
        // covered too.
        const auto input = makeTestSignal (2, 256 * 9 + 100, 48000.0, 0.9f);
        auto slices = input, oneBlock = input;
        processInBlocks (sliced, slices, 256);
        processInBlocks (whole, oneBlock, oneBlock.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (oneBlock.getSample (channel, i), slices.getSample (channel, i)) << "sample " << i;

        EXPECT_EQ (whole.getInputLevelLeft(), sliced.getInputLevelLeft());
        EXPECT_EQ (whole.getOutputLevelLeft(), sliced.getOutputLevelLeft());
        EXPECT_EQ (whole.getOutputLevelRight(), sliced.getOutputLevelRight());
    }
}

// The same buffer goes through the normal and the bypassed call in turn, so neither may change it
// when no preparation has taken place. The input meter must stay at its floor as well.
TEST (ProcessorLifecycle, ABlockBeforeAnyPreparationPassesUntouched)
{
    VelorinaAudioProcessor processor;
    const auto input = makeTestSignal (2, 1024, 44100.0);
    auto block = input;
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    processor.processBlockBypassed (block, midi);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (block.getSample (1, i), input.getSample (1, i));
    EXPECT_EQ (processor.getInputLevelLeft(), -100.0f);
}

// Follows a switch tick by tick. The oversampler leaves the path at tick 5, is rebuilt at tick 10
// while it is out, and returns at tick 15, which ends the switch.
TEST (ProcessorLifecycle, SwitchSequenceFromOffToSixteenTimes)
{
    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, 48000.0, 512, 1.0f);
    ASSERT_FALSE (switchPending (processor));
    ASSERT_EQ (processor.getLatencySamples(), 0);

    setParameter (processor, ParameterIDs::oversampling, 4.0f);
    EXPECT_TRUE (oversamplerInPath (processor));
    EXPECT_TRUE (switchPending (processor));
    // Setting the parameter starts the sequence but does not advance it; only timer callbacks
    // count.
    EXPECT_EQ (switchTick (processor), 0);

    auto loud = makeTestSignal (2, 512, 48000.0, 0.9f);
    juce::MidiBuffer midi;

    // The block comes before the callback so that the meters have a signal to lose at tick 10. The
    // sixteenth round checks that the state reached at tick 15 holds.
    for (int tick = 1; tick <= 16; ++tick)
    {
        SCOPED_TRACE ("tick " + juce::String (tick));
        processor.processBlock (loud, midi);
        processor.timerCallback();

        EXPECT_EQ (oversamplerInPath (processor), tick < 5 || tick >= 15);
        EXPECT_EQ (oversamplingFactor (processor), tick < 10 ? 1u : 16u);
        // The latency appears at the same tick as the new factor, five ticks before the
        // oversampler is back in the path.
        EXPECT_EQ (processor.getLatencySamples() > 0, tick >= 10);
        EXPECT_EQ (switchPending (processor), tick < 15);
        // The re-preparation sets the meters back to their floor.
        if (tick == 10)
        {
            EXPECT_EQ (processor.getOutputLevelLeft(), -100.0f);
        }
    }
}

TEST (ProcessorLifecycle, AChoiceSetBeforeOrInTheFirstBlockIsInForceFromThatBlock)
{
    // However the host orders its calls, and whether it plays in real time or not, the first block
    // already runs through the oversampler chosen, and nothing of the switch follows.
    enum class When
    {
        beforePreparation,
        afterPreparation,
        afterPreparationAndSilence
    };

    for (auto when : { When::beforePreparation, When::afterPreparation, When::afterPreparationAndSilence })
        for (auto nonRealtime : { false, true })
        {
            SCOPED_TRACE ((when == When::beforePreparation ? "before the preparation" : when == When::afterPreparation ? "after it"
                                                                                                                       : "after it and a block of no samples")
                          + juce::String (nonRealtime ? ", offline" : ", real time"));
            VelorinaAudioProcessor processor;
            processor.setNonRealtime (nonRealtime);
            // At intensity 0 no saturated signal is blended in, so the output stays a scaled and
            // delayed sine whose delay can be measured.
            setParameter (processor, ParameterIDs::intensity, 0.0f);
            juce::MidiBuffer midi;

            if (when == When::beforePreparation)
                setParameter (processor, ParameterIDs::oversampling, 4.0f);

            processor.prepareToPlay (48000.0, 512);

            if (when == When::afterPreparationAndSilence)
            {
                // A block of no samples must not count as the first block, or the choice set after
                // it would go through the whole tick sequence.
                juce::AudioBuffer<float> empty (2, 0);
                processor.processBlock (empty, midi);
            }

            if (when != When::beforePreparation)
                setParameter (processor, ParameterIDs::oversampling, 4.0f);

            // A 300 Hz sine at 48 kHz repeats every 160 samples, and only shifts shorter than that
            // can be told apart.
            const auto input = makeSine (2, 4 * 512, 48000.0, 300.0, 0.25f);
            auto output = input;
            processInBlocks (processor, output, 512);

            EXPECT_FALSE (switchPending (processor));
            EXPECT_TRUE (oversamplerInPath (processor));
            EXPECT_EQ (oversamplingFactor (processor), 16u);
            const auto latency = DelayMeasurement::referenceOversamplerLatency (4, 512);
            EXPECT_EQ (processor.getLatencyInForce(), latency);
            // Measures the delay in the audio itself, which shows that the samples really took the
            // oversampled path and that the latency in force is not just a stored number.
            EXPECT_EQ (DelayMeasurement::bestFittingDelay (input, output, 256, 512, 100), latency);

            // The host hears of a latency that changed in a block at the timer's next tick.
            processor.timerCallback();
            EXPECT_EQ (processor.getLatencySamples(), latency);

            // Leaves time for three whole sequences, so a switch that was wrongly queued would run
            // now and show in the checks below.
            tick (processor, 3 * switchSequenceTicks);
            processInBlocks (processor, output, 512);
            EXPECT_TRUE (oversamplerInPath (processor));
            EXPECT_GT (processor.getInputLevelLeft(), -100.0f);
        }
}

TEST (ProcessorLifecycle, HostFacingAnswers)
{
    VelorinaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "velorina");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // One program is the least a JUCE plugin should report, as some hosts cope badly with zero;
    // its name may be empty.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
}
