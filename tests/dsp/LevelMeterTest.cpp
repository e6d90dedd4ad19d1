#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
    void processBlockOf (VelorinaAudioProcessor& processor, int numSamples, float value)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), value, numSamples);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
}

TEST (LevelMeter, ReadSilenceBeforeThePreparationAndTheFloorAfterIt)
{
    // Before any preparation nothing has played: the meters read silence, not a full-scale 0 dB.
    VelorinaAudioProcessor processor;
    for (auto level : { processor.getInputLevelLeft(), processor.getInputLevelRight(),
                        processor.getOutputLevelLeft(), processor.getOutputLevelRight() })
        EXPECT_EQ (level, -100.0f);

    processor.prepareToPlay (48000.0, 512);
    for (auto level : { processor.getInputLevelLeft(), processor.getInputLevelRight(),
                        processor.getOutputLevelLeft(), processor.getOutputLevelRight() })
        EXPECT_EQ (level, -100.0f);
}

TEST (LevelMeter, InputFallsOnAStraightLineForOneSecond)
{
    // Ramp length = floor (rate x 1 s); 100 blocks make up one ramp at each rate.
    for (auto sampleRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto blockSize = static_cast<int> (sampleRate / 100.0);
        VelorinaAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);

        processBlockOf (processor, blockSize, 1.0f);
        EXPECT_EQ (processor.getInputLevelLeft(), 0.0f);
        EXPECT_EQ (processor.getInputLevelRight(), 0.0f);

        // The fall starts with the first silent block and moves 100 dB per second.
        for (int block = 1; block <= 100; ++block)
        {
            processBlockOf (processor, blockSize, 0.0f);
            const auto expected = -100.0 * (block - 1) / 100.0;
            ASSERT_NEAR (processor.getInputLevelLeft(), expected, 1.0e-3) << "silent block " << block;
            ASSERT_NEAR (processor.getInputLevelRight(), expected, 1.0e-3) << "silent block " << block;
        }

        processBlockOf (processor, blockSize, 0.0f);
        EXPECT_EQ (processor.getInputLevelLeft(), -100.0f);
    }
}

TEST (LevelMeter, OutputReachesItsFloorOneAndAHalfSecondsAfterTheOutputFallsSilent)
{
    // Ramp length = floor (rate x 1.5 s): 66150 samples at 44.1 kHz, 72000 at 48 kHz, 150 blocks here.
    for (auto sampleRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto blockSize = static_cast<int> (sampleRate / 100.0);
        VelorinaAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        processBlockOf (processor, blockSize, 0.9f);

        // While the filters ring out every lower reading restarts the fall; once the output's peak
        // reads at the -100 dB floor (1e-5) the reading stays put and the fall runs its full length.
        int quietBlocks = 0;
        for (int block = 0; block < 2000 && quietBlocks <= 151; ++block)
        {
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            processInBlocks (processor, silence, blockSize);

            if (silence.getMagnitude (0, 0, blockSize) > 1.0e-5f)
            {
                ASSERT_EQ (quietBlocks, 0) << "the output came back after falling quiet";
                continue;
            }

            // The first quiet block starts the ramp; 150 blocks later it has run its length.
            ++quietBlocks;
            if (quietBlocks <= 150)
            {
                ASSERT_GT (processor.getOutputLevelLeft(), -100.0f) << "quiet block " << quietBlocks;
            }
            else
            {
                EXPECT_EQ (processor.getOutputLevelLeft(), -100.0f);
            }
        }

        EXPECT_GT (quietBlocks, 150);
    }
}

TEST (LevelMeter, ALouderReadingShowsAtOnceWhateverFallIsRunning)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    processBlockOf (processor, 480, 1.0f);

    for (int block = 0; block < 20; ++block)
        processBlockOf (processor, 480, 0.0f);
    ASSERT_LT (processor.getInputLevelLeft(), -15.0f);

    processBlockOf (processor, 480, 0.5f);
    EXPECT_FLOAT_EQ (processor.getInputLevelLeft(), juce::Decibels::gainToDecibels (0.5f));
}

TEST (LevelMeter, AQuieterReadingThatKeepsChangingPullsTheMeterDownByAFractionPerBlock)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    processBlockOf (processor, 480, 1.0f);

    // Readings -20, -21, -22, ... dB: each block restarts the fall towards the new reading from
    // the meter's current value, so the meter moves 480 / 48000 of the remaining distance.
    double expected = 0.0, previousTarget = 0.0;
    for (int block = 0; block < 30; ++block)
    {
        const auto readingDb = -20.0f - static_cast<float> (block);
        expected += (previousTarget - expected) * (block == 0 ? 0.0 : 0.01);
        previousTarget = readingDb;
        processBlockOf (processor, 480, juce::Decibels::decibelsToGain (readingDb));
        ASSERT_NEAR (processor.getInputLevelLeft(), expected, 1.0e-3) << "block " << block;
    }
}

TEST (LevelMeter, InputMetersCarryTheInputTrimAndAnEmptyBlockReadsAsSilence)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    setParameter (processor, ParameterIDs::input, -6.0f);

    processBlockOf (processor, 480, 0.5f);
    EXPECT_NEAR (processor.getInputLevelLeft(), juce::Decibels::gainToDecibels (0.5f) - 6.0f, 1.0e-5);

    // A block of no samples reads -100 (+ trim) and starts the fall.
    processBlockOf (processor, 0, 0.0f);
    processBlockOf (processor, 480, 0.0f);
    const auto stepDb = (-106.0f - (juce::Decibels::gainToDecibels (0.5f) - 6.0f)) / 48000.0f * 480.0f;
    EXPECT_NEAR (processor.getInputLevelLeft(), juce::Decibels::gainToDecibels (0.5f) - 6.0f + stepDb, 1.0e-4);
}

TEST (LevelMeter, AShortRunReadSampleBySampleGivesTheBuffersMagnitude)
{
    // Either side of the length from which JUCE's search takes over, loudest sample negative or
    // positive, anywhere in the run.
    juce::Random random (3);
    juce::AudioBuffer<float> buffer (1, 2 * LevelMeter::longestRunReadOneByOne + 2);

    for (int length = 0; length <= buffer.getNumSamples() - 2; ++length)
        for (int trial = 0; trial < 20; ++trial)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, 2.0f * random.nextFloat() - 1.0f);

            EXPECT_EQ (LevelMeter::peakMagnitude (buffer, 0, 1, length), buffer.getMagnitude (0, 1, length)) << "length " << length;
        }
}
