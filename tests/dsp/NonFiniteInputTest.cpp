#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProcessorTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    struct HostileBlock
    {
        const char* name;
        float value;
        bool everySample;   // else a single sample in the middle of the block
    };

    const HostileBlock hostileBlocks[] {
        { "NaN block", std::numeric_limits<float>::quiet_NaN(), true },
        { "+inf block", std::numeric_limits<float>::infinity(), true },
        { "-inf block", -std::numeric_limits<float>::infinity(), true },
        { "one NaN sample", std::numeric_limits<float>::quiet_NaN(), false },
        { "one +inf sample", std::numeric_limits<float>::infinity(), false },
    };

    bool isFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    bool metersAreFinite (const VelorinaAudioProcessor& processor)
    {
        return std::isfinite (processor.getInputLevelLeft()) && std::isfinite (processor.getInputLevelRight())
            && std::isfinite (processor.getOutputLevelLeft()) && std::isfinite (processor.getOutputLevelRight());
    }

    void configure (VelorinaAudioProcessor& processor, float oversamplingChoice)
    {
        setParameter (processor, ParameterIDs::saturation, 4.0f);
        setParameter (processor, ParameterIDs::intensity, 80.0f);
        prepareWithChoice (processor, sampleRate, blockSize, oversamplingChoice);
    }

    // One host block of the test signal starting at the given sample; the hostile block replaces it
    // on every channel.
    juce::AudioBuffer<float> signalBlock (const juce::AudioBuffer<float>& signal, int start, const HostileBlock* hostile)
    {
        juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, signal, channel, start, blockSize);

        if (hostile != nullptr)
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                if (hostile->everySample)
                    juce::FloatVectorOperations::fill (block.getWritePointer (channel), hostile->value, blockSize);
                else
                    block.setSample (channel, blockSize / 2, hostile->value);
            }

        return block;
    }
}

// A NaN or an infinity must not poison the filters or the oversampler for ever: the first finite
// block after it is finite again, the meters stay readable, and two seconds later the plug-in plays
// exactly as one that never saw the bad block.
TEST (NonFiniteInput, TheChainRecoversWithinOneBlock)
{
    const auto seconds = 3;
    const auto signal = makeTestSignal (2, (int) sampleRate * seconds, sampleRate);
    const auto hostileIndex = 10;

    for (auto choice : { 1.0f, 2.0f, 4.0f })
        for (const auto& hostile : hostileBlocks)
        {
            SCOPED_TRACE (juce::String (hostile.name) + ", oversampling choice " + juce::String (choice));
            VelorinaAudioProcessor processor, reference;
            configure (processor, choice);
            configure (reference, choice);
            juce::MidiBuffer midi;
            float largestLateDifference = 0.0f;

            for (int index = 0; index * blockSize + blockSize <= signal.getNumSamples(); ++index)
            {
                auto block = signalBlock (signal, index * blockSize, index == hostileIndex ? &hostile : nullptr);
                auto referenceBlock = signalBlock (signal, index * blockSize, nullptr);
                processor.processBlock (block, midi);
                reference.processBlock (referenceBlock, midi);

                ASSERT_TRUE (metersAreFinite (processor)) << "block " << index;

                if (index > hostileIndex)
                {
                    ASSERT_TRUE (isFinite (block)) << "block " << index;
                }

                if (index * blockSize > 2 * (int) sampleRate)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            largestLateDifference = juce::jmax (largestLateDifference,
                                                                std::abs (block.getSample (channel, i) - referenceBlock.getSample (channel, i)));
            }

            EXPECT_LT (largestLateDifference, 1.0e-5f);
            EXPECT_NEAR (processor.getInputLevelLeft(), reference.getInputLevelLeft(), 0.5f);
            EXPECT_NEAR (processor.getOutputLevelLeft(), reference.getOutputLevelLeft(), 0.5f);
        }
}

// Samples that are not finite carry no level: the meters read the block's finite samples only.
TEST (NonFiniteInput, MetersReadOnlyTheFiniteSamples)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    setParameter (processor, ParameterIDs::input, 6.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    block.setSample (0, 3, std::numeric_limits<float>::infinity());
    block.setSample (0, 4, 0.5f);
    block.setSample (1, 7, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    EXPECT_NEAR (processor.getInputLevelLeft(), juce::Decibels::gainToDecibels (0.5f) + 6.0f, 1.0e-4f);
    EXPECT_EQ (processor.getInputLevelRight(), -100.0f + 6.0f);
    EXPECT_TRUE (metersAreFinite (processor));
}
