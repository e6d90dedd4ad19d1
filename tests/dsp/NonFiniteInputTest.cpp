/*
 * Feeds the plug-in signals holding NaN, infinities, denormals and oversized samples, and requires
 * the same audio and meter readings as a second processor that gets the signal with those samples
 * replaced. A table names the spoiled samples and their replacements; both versions then pass
 * through identical settings in blocks of 480 frames, three of them bypassed, and are overwritten
 * in place by the output. Two further tests work closer in: one pins the meter values for a block
 * with non-finite samples, the other checks the return value and the edits of
 * FiniteSamples::makePlayable on short runs.
 */
#include "dsp/FiniteSamples.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

using namespace ProcessorTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int numBlocks = 25;
    // Frames 4800 to 5279. Clean blocks come before it to build up state, and clean blocks after
    // it would reveal anything the spoiled samples left behind.
    constexpr int hostileBlock = 10;

    // The host bypasses these blocks, so that samples recorded for the bypass delay play out too.
    constexpr int firstBypassedBlock = 14, lastBypassedBlock = 16;

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // Which samples a host spoils, with what, and what the plug-in must make of them.
    struct Spoiling
    {
        const char* name;
        // The frame counts from the start of the whole signal, not of a block, so a pattern may
        // cross block borders.
        std::function<bool (int channel, int frame)> spoils;
        // The tested processor receives value, the reference receives playedAs at the same places.
        float value, playedAs;
    };

    // Integer division gives the block index: frames 4800 to 5279 yield 10, frame 5280 yields 11.
    bool inHostileBlock (int frame) { return frame / blockSize == hostileBlock; }

    // The pattern of every 100 frames is the one that runs through the whole signal (37, 137, 237,
    // ...), so it also reaches the bypassed blocks; the others stay inside the hostile block.
    // Denormals are expected to play as zero here although makePlayable is expected to leave them
    // unchanged further down, so the rest of the processing has to make up that difference.
    const Spoiling spoilings[] {
        { "a lone NaN on the left", [] (int channel, int frame) { return channel == 0 && frame == hostileBlock * blockSize + 123; }, nan, 0.0f },
        { "a NaN every 100 frames", [] (int, int frame) { return frame % 100 == 37; }, nan, 0.0f },
        { "+inf on the right", [] (int channel, int frame) { return channel == 1 && inHostileBlock (frame) && frame % 7 == 0; }, infinity, 0.0f },
        { "-inf", [] (int, int frame) { return inHostileBlock (frame) && frame % 50 == 3; }, -infinity, 0.0f },
        { "a whole NaN block", [] (int, int frame) { return inHostileBlock (frame); }, nan, 0.0f },
        { "a whole block of denormals", [] (int, int frame) { return inHostileBlock (frame); }, 1.0e-40f, 0.0f },
        { "a finite sample beyond any audio", [] (int channel, int frame) { return channel == 0 && frame == hostileBlock * blockSize + 5; },
          3.0e38f, FiniteSamples::largestMagnitude },
    };

    // The buffer comes by value, so the caller's clean signal survives and can be spoiled a second
    // time with the replacement value.
    juce::AudioBuffer<float> withSpoiledSamples (juce::AudioBuffer<float> signal, const Spoiling& spoiling, float value)
    {
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            for (int frame = 0; frame < signal.getNumSamples(); ++frame)
                if (spoiling.spoils (channel, frame))
                    signal.setSample (channel, frame, value);

        return signal;
    }

    struct Meters
    {
        float inputLeft, inputRight, outputLeft, outputRight;

        explicit Meters (const VelorinaAudioProcessor& p)
            : inputLeft (p.getInputLevelLeft()), inputRight (p.getInputLevelRight()),
              outputLeft (p.getOutputLevelLeft()), outputRight (p.getOutputLevelRight())
        {
        }

        // Exact comparison on purpose: both processors run the same arithmetic. A NaN reading
        // equals nothing, itself included, so it fails even when both sides hold one.
        bool operator== (const Meters& other) const
        {
            return inputLeft == other.inputLeft && inputRight == other.inputRight
                && outputLeft == other.outputLeft && outputRight == other.outputRight;
        }
    };

    // Plays the signal block by block as a host does, bypassing some blocks; the meters after each.
    std::vector<Meters> play (VelorinaAudioProcessor& processor, juce::AudioBuffer<float>& signal)
    {
        std::vector<Meters> meters;
        juce::MidiBuffer midi;

        for (int index = 0; index < numBlocks; ++index)
        {
            // This buffer only refers to the signal's memory, so the output replaces the input in
            // place and the caller finds the rendered audio in its own buffer.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), index * blockSize, blockSize);

            // Both bounds are included: blocks 14, 15 and 16, frames 6720 to 8159. Normal
            // processing resumes at block 17, so the way into and out of bypass is played too.
            if (index >= firstBypassedBlock && index <= lastBypassedBlock)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            meters.emplace_back (processor);
        }

        return meters;
    }

    ::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& expected)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            for (int frame = 0; frame < output.getNumSamples(); ++frame)
            {
                const auto sample = output.getSample (channel, frame);

                // Needed besides the comparison below, since two equal infinities would pass that
                // one.
                if (! std::isfinite (sample))
                    return ::testing::AssertionFailure() << "channel " << channel << ", frame " << frame << " is not finite";

                if (sample != expected.getSample (channel, frame))
                    return ::testing::AssertionFailure() << "channel " << channel << ", frame " << frame << ": " << sample
                                                         << " where the mended input gives " << expected.getSample (channel, frame);
            }

        return ::testing::AssertionSuccess();
    }
}

// Samples no audio carries play exactly as the input with them mended (silenced, or held at the
// largest magnitude), sample by sample and channel by channel: nothing spreads from them to other
// samples, channels, blocks, meters or the bypass delay.
TEST (NonFiniteInput, PlaysAsTheInputWithThoseSamplesMended)
{
    const auto signal = makeTestSignal (2, numBlocks * blockSize, sampleRate);

    // In mono the table's entry for the right channel spoils nothing, so there the two inputs are
    // identical.
    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
        for (auto choice : { 1.0f, 2.0f, 3.0f, 4.0f })
            for (const auto& spoiling : spoilings)
            {
                SCOPED_TRACE (juce::String (spoiling.name) + ", " + layout.getDescription() + ", oversampling choice " + juce::String (choice));
                const auto numChannels = layout.size();
                juce::AudioBuffer<float> input (numChannels, signal.getNumSamples());

                for (int channel = 0; channel < numChannels; ++channel)
                    input.copyFrom (channel, 0, signal, channel, 0, signal.getNumSamples());

                // Both start out as inputs; playing them turns them into the two outputs that are
                // compared.
                auto output = withSpoiledSamples (input, spoiling, spoiling.value);
                auto expected = withSpoiledSamples (input, spoiling, spoiling.playedAs);

                // Fresh processors for each combination, so no filter, delay or meter state
                // carries over from the one before.
                VelorinaAudioProcessor processor, reference;

                for (auto* p : { &processor, &reference })
                {
                    // The layout is set before the preparation, which then runs with the channel
                    // count under test.
                    ASSERT_TRUE (p->setBusesLayout ({ { layout }, { layout } }));
                    setParameter (*p, ParameterIDs::saturation, 4.0f);
                    setParameter (*p, ParameterIDs::intensity, 80.0f);
                    setParameter (*p, ParameterIDs::input, 6.0f);
                    prepareWithChoice (*p, sampleRate, blockSize, choice);
                }

                const auto meters = play (processor, output);
                const auto referenceMeters = play (reference, expected);

                // No tolerance is needed: once the samples are mended, both processors compute the
                // same numbers in the same order.
                EXPECT_TRUE (sameSamples (output, expected));
                EXPECT_TRUE (meters == referenceMeters);
            }
}

// Samples that are not finite carry no level: the meters read the block's finite samples only.
TEST (NonFiniteInput, MetersReadOnlyTheFiniteSamples)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    setParameter (processor, ParameterIDs::input, 6.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    // A newly allocated buffer has undefined contents, so it is cleared before single samples are
    // placed.
    block.clear();
    block.setSample (0, 3, std::numeric_limits<float>::infinity());
    block.setSample (0, 4, 0.5f);
    block.setSample (1, 7, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    // The infinity is passed over and 0.5 is the loudest finite sample: -6.02 dB plus the 6 dB
    // trim gives about -0.02 dB.
    EXPECT_NEAR (processor.getInputLevelLeft(), juce::Decibels::gainToDecibels (0.5f) + 6.0f, 1.0e-4f);
    // The right channel holds only zeros and a NaN, so it reads the -100 dB floor with the trim
    // added: -94 dB.
    EXPECT_EQ (processor.getInputLevelRight(), -100.0f + 6.0f);
    EXPECT_TRUE (std::isfinite (processor.getOutputLevelLeft()) && std::isfinite (processor.getOutputLevelRight()));
}

// A run of a frame or a few is looked over on all its channels at once, as bits; it must mend and
// report exactly what the check channel by channel does, for every kind of sample wherever it lies
// in the run, on a channel looked over or not, at run lengths on both sides of that limit.
TEST (NonFiniteInput, ShortRunsAreMendedAsLongerOnes)
{
    constexpr auto largest = FiniteSamples::largestMagnitude;
    constexpr auto quietNaN = std::numeric_limits<float>::quiet_NaN();
    // The smallest float above the limit. Together with the limit itself, which has to stay as it
    // is, it pins the comparison to the exact boundary.
    const auto justBeyond = std::nextafter (largest, infinity);
    constexpr auto signal = 0.25f;

    // The value a host hands over, and what it plays as.
    const std::pair<float, float> cases[] {
        { 0.0f, 0.0f },
        { -0.0f, -0.0f },
        { 1.0e-40f, 1.0e-40f },
        { -0.5f, -0.5f },
        { largest, largest },
        { -largest, -largest },
        { justBeyond, largest },
        { -justBeyond, -largest },
        { std::numeric_limits<float>::max(), largest },
        { infinity, 0.0f },
        { -infinity, 0.0f },
        { quietNaN, 0.0f },
        { -quietNaN, 0.0f },
    };

    // The last length is one past the limit, so the same expectations also cover the longer route.
    for (int numSamples = 1; numSamples <= FiniteSamples::longestRunCheckedAtOnce + 1; ++numSamples)
        for (int numChannels = 1; numChannels <= 2; ++numChannels)
            for (const auto& [value, playedAs] : cases)
                for (int channel = 0; channel < 2; ++channel)
                    for (int position = 0; position < numSamples; ++position)
                    {
                        SCOPED_TRACE (juce::String (numSamples) + " samples on " + juce::String (numChannels) + " channels, " + juce::String (value)
                                      + " on channel " + juce::String (channel) + " at " + juce::String (position));

                        // NaN just outside the run on both sides, which the run must leave alone.
                        juce::AudioBuffer<float> buffer (2, numSamples + 2);

                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < buffer.getNumSamples(); ++i)
                                buffer.setSample (c, i, i == 0 || i == numSamples + 1 ? quietNaN : signal);

                        // The run starts at index 1, behind the guard. With three samples,
                        // position 2 lands on index 3 and the rear guard sits at index 4.
                        buffer.setSample (channel, 1 + position, value);
                        // With one channel looked over, a value on channel 1 must stay as handed
                        // over, even a NaN, and must not be reported.
                        const auto lookedOver = channel < numChannels;
                        const auto expected = lookedOver ? playedAs : value;

                        // The call reports true exactly when some bits changed. Comparing bytes
                        // keeps -0 distinct from 0: -0 stays and gives false, while infinity
                        // becomes 0 and gives true.
                        EXPECT_EQ (FiniteSamples::makePlayable (buffer, numChannels, 1, numSamples),
                                   lookedOver && std::memcmp (&value, &playedAs, sizeof (float)) != 0);

                        for (int c = 0; c < 2; ++c)
                        {
                            EXPECT_TRUE (std::isnan (buffer.getSample (c, 0)) && std::isnan (buffer.getSample (c, numSamples + 1)));

                            for (int i = 1; i <= numSamples; ++i)
                            {
                                const auto sample = buffer.getSample (c, i);

                                // A NaN can be expected only on a channel that is not looked over;
                                // it never compares equal, so it gets its own test, and the other
                                // values are compared bit for bit.
                                if (c == channel && i == 1 + position)
                                    EXPECT_TRUE (std::isnan (expected) ? std::isnan (sample) : std::memcmp (&sample, &expected, sizeof (float)) == 0)
                                        << sample << " where " << expected << " was expected";
                                else
                                    EXPECT_EQ (sample, signal);
                            }
                        }
                    }
}
