#include "PluginProcessor.h"
#include "state/ParameterIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// A real audio thread against a busy message thread: the host's blocks (under the callback lock,
// of varying size, sometimes bypassed) run while parameters change at random, the processor's
// timer ticks, the host prepares again, saves and restores the state, and the editor's side reads
// the meters. Built with
// ThreadSanitizer this finds data races; in every build the output must stay finite and bounded.
namespace
{
    constexpr auto stressDuration = std::chrono::seconds (3);
    constexpr int largestBlock = 512;
    constexpr double sampleRates[] { 44100.0, 48000.0, 96000.0 };
    constexpr int preparedBlockSizes[] { 256, 512 };

    // The largest output the gains allow for a full-scale input: each shelf pair lifts by at most
    // 1.5, the input trim by +12 dB, the curve's steepest slope is 4/pi, the output gain at most
    // +12 dB plus the 2.5 dB offset plus 9 dB of compensation; twice that leaves room for the
    // filters' and the oversampler's overshoot.
    const float outputBound = static_cast<float> (1.5 * juce::Decibels::decibelsToGain (12.0) * 4.0 / juce::MathConstants<double>::pi
                                                  * juce::Decibels::decibelsToGain (12.0 + 2.5 + 9.0) * 1.5 * 2.0);

    const char* const parameterIds[] { ParameterIDs::input, ParameterIDs::saturation, ParameterIDs::intensity,
                                       ParameterIDs::output, ParameterIDs::color, ParameterIDs::gainCompensation,
                                       ParameterIDs::oversampling };

    struct AudioThreadResult
    {
        int blocks = 0;
        float largestMagnitude = 0.0f;
        bool allFinite = true;
    };

    // Plays the host's audio thread until told to stop; allocates nothing while it runs.
    void playAudio (VelorinaAudioProcessor& processor, const std::atomic<bool>& stop, AudioThreadResult& result)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, largestBlock);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            const auto length = 1 + random.nextInt (largestBlock);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            {
                const juce::ScopedLock lock (processor.getCallbackLock());

                if (random.nextInt (10) == 0)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                {
                    const auto sample = block.getSample (channel, i);
                    result.allFinite = result.allFinite && std::isfinite (sample);
                    result.largestMagnitude = juce::jmax (result.largestMagnitude, std::abs (sample));
                }

            ++result.blocks;
        }
    }

    void changeARandomParameter (VelorinaAudioProcessor& processor, juce::Random& random)
    {
        auto* parameter = processor.parameters.getParameter (parameterIds[random.nextInt (static_cast<int> (std::size (parameterIds)))]);
        parameter->setValueNotifyingHost (random.nextFloat());
    }

    void prepareAsAHostMay (VelorinaAudioProcessor& processor, juce::Random& random)
    {
        const auto rate = sampleRates[random.nextInt (static_cast<int> (std::size (sampleRates)))];
        const auto blockSize = preparedBlockSizes[random.nextInt (static_cast<int> (std::size (preparedBlockSizes)))];
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    // What the editor's timer reads, summed so that the reads cannot be optimised away.
    float readWhatTheEditorReads (const VelorinaAudioProcessor& processor)
    {
        return processor.getInputLevelLeft() + processor.getInputLevelRight()
            + processor.getOutputLevelLeft() + processor.getOutputLevelRight()
            + processor.lastBlockControls.oversamplingChoice.load (std::memory_order_relaxed)
            + processor.lastBlockControls.intensityPercent.load (std::memory_order_relaxed)
            + processor.lastBlockControls.outputDb.load (std::memory_order_relaxed)
            + static_cast<float> (processor.lastBlockControls.saturationAmount.load (std::memory_order_relaxed))
            + processor.controls.oversamplingChoice.load (std::memory_order_relaxed);
    }
}

TEST (RaceStress, AudioAndMessageThreadsShareTheProcessorSafely)
{
    VelorinaAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, largestBlock);
    processor.prepareToPlay (48000.0, largestBlock);

    std::atomic<bool> stop { false };
    AudioThreadResult audio;
    std::thread audioThread ([&] { playAudio (processor, stop, audio); });

    juce::Random random (11);
    int messageThreadActions = 0;
    float editorReadings = 0.0f;
    juce::MemoryBlock savedState;
    const auto end = std::chrono::steady_clock::now() + stressDuration;

    while (std::chrono::steady_clock::now() < end)
    {
        const auto action = random.nextInt (100);

        if (action < 40)
            changeARandomParameter (processor, random);
        else if (action < 85)
            processor.timerCallback();
        else if (action < 88)
            prepareAsAHostMay (processor, random);
        else if (action < 89)
            processor.getStateInformation (savedState);
        else if (action < 90 && ! savedState.isEmpty())
            processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
        else
            editorReadings += readWhatTheEditorReads (processor);

        ++messageThreadActions;
    }

    stop.store (true);
    audioThread.join();

    RecordProperty ("audioBlocks", audio.blocks);
    RecordProperty ("messageThreadActions", messageThreadActions);
    RecordProperty ("largestOutput", juce::String (audio.largestMagnitude).toStdString());

    EXPECT_GT (audio.blocks, 100);
    EXPECT_GT (messageThreadActions, 1000);
    EXPECT_TRUE (std::isfinite (editorReadings));
    EXPECT_TRUE (audio.allFinite);
    EXPECT_LE (audio.largestMagnitude, outputBound);
}
