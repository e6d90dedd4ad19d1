#include "PluginProcessor.h"
#include "host/HostSession.h"
#include "state/ParameterIDs.h"
#include "support/DelayMeasurement.h"
#include "support/LatencyListener.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace ProcessorTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;

    // Ticks of the sequence, counted from the change: the oversampler leaves the audio path at the
    // 5th, is rebuilt at the 10th and comes back at the 15th.
    constexpr int leaveTick = 5, rebuildTick = 10, returnTick = 15;

    // The latency the plug-in's oversampler has for a choice of 1 to 4 (none between the whole numbers).
    int oversamplerLatency (float choice)
    {
        const auto stages = static_cast<int> (choice);
        return static_cast<float> (stages) == choice && stages >= 2
            ? DelayMeasurement::referenceOversamplerLatency (stages, blockSize)
            : 0;
    }

    // The delay of the path the block took, from the second half of the block: at intensity 0 the
    // chain is linear.
    int delayOfBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int blockStart)
    {
        constexpr int maximumDelay = 300;
        return DelayMeasurement::bestFittingDelay (input, output, blockStart + blockSize / 2, blockStart + blockSize, maximumDelay);
    }

    // Runs the preparation while another thread is inside a block (holding the callback lock, as
    // every wrapper does); true when the preparation returned only after that block had finished.
    template <typename Preparation>
    bool waitsForABlockInProgress (VelorinaAudioProcessor& processor, Preparation&& prepare)
    {
        std::atomic<bool> blockEntered { false }, blockFinished { false };
        std::thread audioThread ([&] {
            const juce::ScopedLock blockLock (processor.getCallbackLock());
            blockEntered = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            blockFinished = true;
        });

        while (! blockEntered)
            std::this_thread::yield();

        prepare();
        const bool waited = blockFinished;
        audioThread.join();
        return waited;
    }

    struct Observed
    {
        int delay, reportedLatency, factor;
        bool oversamplingOn;
    };

    struct Change
    {
        float from, to;
    };

    // What the audio path and the host see between two ticks: the interval after the given
    // number of ticks since the change.
    Observed expectedAfter (int ticks, Change change)
    {
        const auto onFor = [] (float choice) { return choice > 1.0f; };
        const auto factorFor = [] (float choice) { return choice == 2.0f ? 4 : choice == 3.0f ? 8
                                                       : choice == 4.0f                       ? 16
                                                                                              : 1; };
        const auto& [from, to] = change;

        if (ticks < leaveTick)
            return { onFor (to) ? oversamplerLatency (from) : 0, oversamplerLatency (from), factorFor (from), onFor (to) };

        if (ticks < rebuildTick)
            return { 0, oversamplerLatency (from), factorFor (from), false };

        if (ticks < returnTick)
            return { 0, oversamplerLatency (to), factorFor (to), false };

        return { onFor (to) ? oversamplerLatency (to) : 0, oversamplerLatency (to), factorFor (to), onFor (to) };
    }
}

TEST (OversamplingSwitch, EachIntervalTakesThePathAndReportsTheLatencyOfTheSequence)
{
    const Change changes[] { { 1.0f, 4.0f }, { 2.0f, 1.0f }, { 4.0f, 2.0f }, { 3.0f, 4.0f }, { 1.0f, 2.5f }, { 2.5f, 3.0f } };
    constexpr int ticksObserved = returnTick + 5;

    for (auto change : changes)
    {
        SCOPED_TRACE ("from " + juce::String (change.from) + " to " + juce::String (change.to));
        VelorinaAudioProcessor processor;
        juce::Array<std::pair<int, int>> forwarded;
        int ticks = 0;
        LatencyListener host (processor, [&] (int latency) { forwarded.add ({ ticks, latency }); });
        HostSession session (processor);

        setParameter (processor, ParameterIDs::intensity, 0.0f);
        setParameter (processor, ParameterIDs::oversampling, change.from);
        session.prepare (sampleRate, blockSize);

        // The host plays a block before the change, as a running host does.
        const auto input = makeSine (2, (ticksObserved + 2) * blockSize, sampleRate, 300.0, 0.25f);
        auto output = input;
        juce::AudioBuffer<float> firstBlock (output.getArrayOfWritePointers(), 2, 0, blockSize);
        session.process (firstBlock, false);
        forwarded.clear();

        setParameter (processor, ParameterIDs::oversampling, change.to);

        for (ticks = 0; ticks <= ticksObserved; ++ticks)
        {
            SCOPED_TRACE ("after " + juce::String (ticks) + " ticks");
            const auto blockStart = (ticks + 1) * blockSize;
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, blockStart, blockSize);
            session.process (block, false);

            const auto expected = expectedAfter (ticks, change);
            EXPECT_EQ (oversamplerInPath (processor), expected.oversamplingOn);
            EXPECT_EQ (static_cast<int> (oversamplingFactor (processor)), expected.factor);
            EXPECT_EQ (processor.getLatencySamples(), expected.reportedLatency);
            EXPECT_EQ (delayOfBlock (input, output, blockStart), expected.delay);

            processor.timerCallback();
        }

        // The host hears of a new latency once, at the rebuild, and only when it differs.
        const auto before = oversamplerLatency (change.from), after = oversamplerLatency (change.to);

        if (before == after)
        {
            EXPECT_TRUE (forwarded.isEmpty());
        }
        else
        {
            ASSERT_EQ (forwarded.size(), 1);
            EXPECT_EQ (forwarded[0].first, rebuildTick - 1);
            EXPECT_EQ (forwarded[0].second, after);
        }

        EXPECT_FALSE (switchPending (processor));
        EXPECT_EQ (switchTick (processor), 0);
    }
}

TEST (OversamplingSwitch, ANewChangeRestartsTheCountAndRebuildsOnce)
{
    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, sampleRate, blockSize, 1.0f);
    auto loud = makeTestSignal (2, blockSize, sampleRate, 0.9f);
    juce::MidiBuffer midi;

    setParameter (processor, ParameterIDs::oversampling, 4.0f);
    tick (processor, 7);
    EXPECT_FALSE (oversamplerInPath (processor));

    // 70 ms later the user settles on eight times.
    setParameter (processor, ParameterIDs::oversampling, 3.0f);
    EXPECT_TRUE (oversamplerInPath (processor));
    EXPECT_EQ (switchTick (processor), 0);

    int rebuilds = 0;

    for (int ticks = 1; ticks <= 3 * returnTick; ++ticks)
    {
        SCOPED_TRACE ("tick " + juce::String (ticks));
        processor.processBlock (loud, midi);
        processor.timerCallback();

        // A re-preparation shows as the meters set back to their floor after a loud block.
        if (processor.getInputLevelLeft() == -100.0f)
        {
            ++rebuilds;
            EXPECT_EQ (ticks, rebuildTick);
        }

        EXPECT_NE (oversamplingFactor (processor), 16u);
        EXPECT_EQ (oversamplerInPath (processor), ticks < leaveTick || ticks >= returnTick);
    }

    EXPECT_EQ (rebuilds, 1);
    EXPECT_EQ (oversamplingFactor (processor), 8u);
    EXPECT_EQ (processor.getLatencySamples(), oversamplerLatency (3.0f));
}

TEST (OversamplingSwitch, AHostsPreparationCompletesARunningSwitchAndTheNextOneTakesItsSettings)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    playSilence (processor, 256);
    setParameter (processor, ParameterIDs::oversampling, 2.0f);
    tick (processor, 3);
    ASSERT_TRUE (switchPending (processor));

    // A preparation builds everything for the choice as it stands: the sequence is over.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (switchPending (processor));
    EXPECT_TRUE (oversamplerInPath (processor));
    EXPECT_EQ (oversamplingFactor (processor), 4u);
    EXPECT_EQ (processor.getLatencySamples(), oversamplerLatency (2.0f));
    EXPECT_EQ (preparedSampleRate (processor), 48000.0);
    EXPECT_EQ (preparedBlockSize (processor), 512);

    // The next switch selects an oversampler built for the host's new block size.
    auto block = makeTestSignal (2, 512, 48000.0);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    setParameter (processor, ParameterIDs::oversampling, 4.0f);
    tick (processor, returnTick);
    processor.processBlock (block, midi);
    EXPECT_EQ (oversamplingFactor (processor), 16u);
    EXPECT_TRUE (std::isfinite (block.getMagnitude (0, 512)));
}

TEST (OversamplingSwitch, AfterTheSequenceFurtherTicksChangeNothing)
{
    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, sampleRate, blockSize, 4.0f);
    auto loud = makeTestSignal (2, blockSize, sampleRate, 0.9f);
    juce::MidiBuffer midi;
    const auto latency = processor.getLatencySamples();

    for (int ticks = 0; ticks < 50; ++ticks)
    {
        processor.processBlock (loud, midi);
        processor.timerCallback();
        ASSERT_GT (processor.getInputLevelLeft(), -100.0f) << "tick " << ticks;
    }

    EXPECT_FALSE (switchPending (processor));
    EXPECT_EQ (switchTick (processor), 0);
    EXPECT_TRUE (oversamplerInPath (processor));
    EXPECT_EQ (processor.getLatencySamples(), latency);
    EXPECT_EQ (oversamplingFactor (processor), 16u);
}

TEST (OversamplingSwitch, TheRebuildNeverWaitsForABlockInProgressAndTheNextBlockTakesItsParts)
{
    VelorinaAudioProcessor processor;
    setParameter (processor, ParameterIDs::intensity, 0.0f);
    prepareWithChoice (processor, sampleRate, blockSize, 1.0f);
    juce::Array<int> toldLatencies;
    LatencyListener host (processor, [&] (int latency) { toldLatencies.add (latency); });
    HostSession session (processor);

    setParameter (processor, ParameterIDs::oversampling, 4.0f);
    tick (processor, rebuildTick - 1);

    // The audio thread is inside a block when the rebuild comes due: the rebuild, and the host's
    // hearing of the new latency, go on without waiting for the block (nor the block for them).
    EXPECT_FALSE (waitsForABlockInProgress (processor, [&] { tick (processor, 1); }));
    EXPECT_EQ (toldLatencies, juce::Array<int> { oversamplerLatency (4.0f) });

    // The blocks after it run through the rebuilt parts: delayed as the host was told once the
    // oversampler is back in the path, and as much when bypassed.
    tick (processor, returnTick - rebuildTick);
    const auto input = makeSine (2, 3 * blockSize, sampleRate, 300.0, 0.25f);

    for (auto bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "processed");
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
            session.process (block, bypassed);
        }

        EXPECT_EQ (DelayMeasurement::bestFittingDelay (input, output, 2 * blockSize, 3 * blockSize, 300), oversamplerLatency (4.0f));
    }
}

TEST (OversamplingSwitch, AHostsPreparationWaitsForABlockInProgress)
{
    // A host may prepare from a thread of its own while its audio thread is inside a block: the
    // filters, meters and oversamplers are rebuilt only once that block is over.
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    EXPECT_TRUE (waitsForABlockInProgress (processor, [&] { processor.prepareToPlay (sampleRate, blockSize); }));
}

TEST (OversamplingSwitch, FasterThanRealTimeItsStepsCountAudioNotTime)
{
    // 10 ms of audio make a tick. Rendered in blocks of one sample or of one tick, with the timer
    // firing or not in between, a change gives the very same output: the steps fall at the block
    // that completes their tick, whatever the machine's speed.
    constexpr int samplesPerTick = 480;
    constexpr int changeAt = 4 * samplesPerTick, length = changeAt + (returnTick + 3) * samplesPerTick;
    const auto input = makeTestSignal (2, length, sampleRate, 0.5f);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (auto [hostBlock, timerFires] : { std::pair { 1, false }, std::pair { samplesPerTick, true } })
    {
        SCOPED_TRACE ("blocks of " + juce::String (hostBlock) + (timerFires ? ", timer firing" : ""));
        VelorinaAudioProcessor processor;
        processor.setNonRealtime (true);
        setParameter (processor, ParameterIDs::intensity, 70.0f);
        setParameter (processor, ParameterIDs::saturation, 6.0f);
        processor.prepareToPlay (sampleRate, 512);
        auto output = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += hostBlock)
        {
            if (start == changeAt)
                setParameter (processor, ParameterIDs::oversampling, 3.0f);

            // Ticks completed since the change, by the audio before this block.
            const auto ticks = start < changeAt ? -1 : (start - changeAt) / samplesPerTick;

            if (ticks >= 0 && hostBlock == samplesPerTick)
            {
                SCOPED_TRACE ("tick " + juce::String (ticks));
                EXPECT_EQ (oversamplerInPath (processor), ticks < leaveTick || ticks >= returnTick);
                EXPECT_EQ (oversamplingFactor (processor), ticks < rebuildTick ? 1u : 8u);
                EXPECT_EQ (processor.getLatencyInForce(), ticks < rebuildTick ? 0 : oversamplerLatency (3.0f));
            }

            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (hostBlock, length - start));
            processor.processBlock (block, midi);

            if (timerFires)
                processor.timerCallback();
        }

        EXPECT_FALSE (switchPending (processor));
        EXPECT_EQ (oversamplingFactor (processor), 8u);

        // The host hears of the latency from the message thread, at the timer's next tick.
        processor.timerCallback();
        EXPECT_EQ (processor.getLatencySamples(), oversamplerLatency (3.0f));
        outputs.push_back (output);
    }

    EXPECT_TRUE (isDelayedCopy (outputs[0], outputs[1], 0));
}
