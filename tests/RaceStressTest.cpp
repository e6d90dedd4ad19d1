#include "PluginProcessor.h"
#include "state/ParameterIDs.h"
#include "support/HostAudioThread.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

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
            + ProcessorTestSupport::lastBlockControlsOf (processor).oversamplingChoice.load (std::memory_order_relaxed)
            + ProcessorTestSupport::lastBlockControlsOf (processor).intensityPercent.load (std::memory_order_relaxed)
            + ProcessorTestSupport::lastBlockControlsOf (processor).outputDb.load (std::memory_order_relaxed)
            + static_cast<float> (ProcessorTestSupport::lastBlockControlsOf (processor).saturationAmount.load (std::memory_order_relaxed))
            + processor.getOversamplingChoice();
    }
}

TEST (RaceStress, AudioAndMessageThreadsShareTheProcessorSafely)
{
    VelorinaAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, largestBlock);
    processor.prepareToPlay (48000.0, largestBlock);

    // About one block in ten bypassed.
    HostAudioThread audio (processor, { 7, largestBlock, 10 });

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

    audio.stop();

    RecordProperty ("audioBlocks", audio.blocks());
    RecordProperty ("messageThreadActions", messageThreadActions);
    RecordProperty ("largestOutput", juce::String (audio.largestMagnitude()).toStdString());

    EXPECT_GT (audio.blocks(), 100);
    EXPECT_GT (messageThreadActions, 1000);
    EXPECT_TRUE (std::isfinite (editorReadings));
    EXPECT_TRUE (audio.allFinite());
    EXPECT_LE (audio.largestMagnitude(), outputBound);
}
