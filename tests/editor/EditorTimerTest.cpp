/*
 * Follows values between the processor and the editor's controls, with the timer stopped and each
 * tick called by hand. Constant blocks of audio set the processor's meters, and the next tick
 * turns these into tube levels and the clip LED's value. Knob turns, clicks and host automation
 * are then checked on both sides, in the control and in the processor or its parameters.
 * Notifications may be asynchronous, so pending messages are delivered before such results are
 * read.
 */
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    // At 48 kHz a block lasts 10 ms.
    constexpr int blockSize = 480;

    class EditorTimerTest : public ::testing::Test
    {
    protected:
        EditorTimerTest()
        {
            editor.stopTimer();   // ticks are driven by hand
            deliverPendingMessages();
        }

        // Runs a block of a constant signal on each channel.
        void runBlock (float left, float right)
        {
            // Prepares on the first block only, so later blocks carry on from the same processor
            // state, and a test that runs no block keeps a processor that was never prepared.
            if (! prepared)
                processor.prepareToPlay (sampleRate, blockSize);

            prepared = true;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, blockSize);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, blockSize);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        void tick()
        {
            // The callback comes first, so that the notifications it posts are delivered before
            // the test looks at the result.
            editor.timerCallback();
            deliverPendingMessages();
        }

        void turn (juce::Slider& knob, double value)
        {
            // What a drag does: the new value is announced at once.
            knob.setValue (value, juce::sendNotificationSync);
        }

        // Gives the value in the parameter's own units, not as 0 to 1. The id must exist, because
        // JUCE returns a null pointer for an unknown one.
        float parameter (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor { processor };
        EditorInternals internals { editor };
        bool prepared = false;
    };
}

TEST_F (EditorTimerTest, TheInformationButtonPulsesWhileOnAndIsOpaqueWhenOff)
{
    internals.infoButton.setToggleState (true, juce::sendNotification);

    tick();
    EXPECT_FLOAT_EQ (internals.infoButton.getAlpha(), 1.0f);
    // The stored value goes a step past 1 while the alpha of the button itself stays within 0 to
    // 1.
    EXPECT_FLOAT_EQ (internals.infoAlpha, 1.03f);
    EXPECT_EQ (internals.infoAlphaStep, -1.0f);   // just above 1 turns it round at once

    // Falls by 0.03 per tick from 1.03 to -0.02 (35 ticks), rises back to 1.03 (35 ticks) and
    // turns round at each end: a cycle of 70 ticks, about 2.9 s.
    std::vector<int> ticksBetweenTurns;
    // Starts again at each turn, so the limit of 200 applies to each stretch. If the pulse never
    // turned, the loop would still end and the comparison after it would fail.
    int ticks = 0;

    while (ticksBetweenTurns.size() < 2 && ticks < 200)
    {
        const auto stepBefore = internals.infoAlphaStep;
        tick();
        ++ticks;
        EXPECT_GE (internals.infoButton.getAlpha(), 0.0f);
        EXPECT_LE (internals.infoButton.getAlpha(), 1.0f);

        if (internals.infoAlphaStep != stepBefore)
        {
            ticksBetweenTurns.push_back (ticks);
            // The entry has just been added, so a size of 1 means the first turn, at the bottom.
            // The tolerance absorbs the rounding of 35 float additions.
            EXPECT_NEAR (internals.infoAlpha, ticksBetweenTurns.size() == 1 ? -0.02f : 1.03f, 1e-4f);
            ticks = 0;
        }
    }

    EXPECT_EQ (ticksBetweenTurns, (std::vector<int> { 35, 35 }));

    internals.infoButton.setToggleState (false, juce::sendNotification);
    // Switching off brings the alpha back to 1 but keeps the direction, so the step is noted
    // before the tick and compared after it.
    const auto step = internals.infoAlphaStep;
    tick();
    EXPECT_EQ (internals.infoButton.getAlpha(), 1.0f);
    EXPECT_EQ (internals.infoAlpha, 1.0f);
    EXPECT_EQ (internals.infoAlphaStep, step);
}

TEST_F (EditorTimerTest, TubeLevelsAreOneAndAHalfTimesTheSaturationPlusTheInputLevels)
{
    turn (internals.saturationKnob, 4.0);
    runBlock (0.0f, 0.0f);
    tick();
    // 1.5 x 4 - 100 = -94.
    EXPECT_EQ (internals.tubeLevelLeft, -94.0f);   // silence: -100 dB
    EXPECT_EQ (internals.tubeLevelRight, -94.0f);

    turn (internals.saturationKnob, 10.0);
    runBlock (0.5f, 1.0f);
    tick();
    // Saturation 10 adds 15. An input of 0.5 is about -6.02 dB, giving 8.98, and full scale is 0
    // dB, giving 15.
    EXPECT_NEAR (internals.tubeLevelLeft, 15.0 + 20.0 * std::log10 (0.5), 1e-4);
    EXPECT_NEAR (internals.tubeLevelRight, 15.0, 1e-4);
}

TEST_F (EditorTimerTest, BeforeAnyAudioTheTubesAndTheClipLedShowSilence)
{
    // An editor opened on a processor that no host has prepared yet, even at full saturation.
    turn (internals.saturationKnob, 10.0);
    tick();

    // 1.5 x 10 - 100 = -85: with no block run, the meters already read -100 dB, and the level
    // falls on the lowest tube frame.
    EXPECT_EQ (internals.tubeLevelLeft, -85.0f);
    EXPECT_EQ (internals.tubeLevelRight, -85.0f);
    EXPECT_EQ (VelorinaAudioProcessorEditor::tubeFrameIndex (internals.tubeLevelLeft), 0);
    EXPECT_EQ (internals.clipLed.getValue(), -6.0);
}

TEST_F (EditorTimerTest, TheClipLedShowsTheOutputLevelWithinItsScale)
{
    runBlock (0.0f, 0.0f);
    tick();
    EXPECT_EQ (internals.clipLed.getValue(), -6.0);   // -100 dB sits at the bottom of the scale

    // A loud block: the LED shows the output meter's level at the nearest step of its scale.
    turn (internals.outputKnob, 3.0);
    runBlock (0.9f, 0.9f);
    tick();
    const auto level = (double) processor.getOutputLevelLeft();
    // The level has to lie inside the scale, since at either end clamping would hide the link
    // between meter and LED.
    ASSERT_GT (level, -6.0);
    ASSERT_LT (level, 6.0);
    EXPECT_NEAR (internals.clipLed.getValue(), level, 0.05 + 1e-6);
    // Steps are measured with the float 0.1, about 0.1000000015. On a scale stepped by that value,
    // dividing by a plain 0.1 would be off by 1.8e-6 at the 120th step, more than the tolerance
    // allows.
    const auto stepsFromBottom = (internals.clipLed.getValue() + 6.0) / (double) 0.1f;
    EXPECT_NEAR (stepsFromBottom, std::round (stepsFromBottom), 1e-6);
}

TEST_F (EditorTimerTest, TheClipLedsScaleSnapsLevelsToTenthsAndClampsThem)
{
    // 3.04 is 90.4 steps above the bottom and goes to step 90, which is 3.0; -5.96 is 0.4 of a
    // step and falls back to -6.
    const std::pair<double, double> cases[] { { -20.0, -6.0 }, { 3.04, 3.0 }, { 7.0, 6.0 }, { -5.96, -6.0 } };

    for (const auto& [level, shown] : cases)
    {
        // Only the listeners are notified later; the slider's value changes at once, so it can be
        // read without delivering messages.
        internals.clipLed.setValue (level, juce::sendNotificationAsync);
        EXPECT_NEAR (internals.clipLed.getValue(), shown, 1e-6) << level;
    }
}

TEST_F (EditorTimerTest, KnobsWriteTheProcessorAndTheirParameters)
{
    turn (internals.intensityKnob, 50.0);
    EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).intensityPercent.load(), 50.0f);
    EXPECT_EQ (parameter (ParameterIDs::intensity), 50.0f);

    turn (internals.saturationKnob, 4.0);
    // The processor must hold exactly what the parameter holds, while 4.0 itself is only met
    // within 1e-6, as conversion through the parameter's range may round it.
    EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).saturationAmount.load(), (double) parameter (ParameterIDs::saturation));
    EXPECT_NEAR (ProcessorTestSupport::controlsOf (processor).saturationAmount.load(), 4.0, 1e-6);

    turn (internals.outputKnob, -3.5);
    EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).outputDb.load(), -3.5f);

    turn (internals.inputKnob, 13.0);   // limited to the range
    EXPECT_EQ (ProcessorTestSupport::inputDbOf (processor), 12.0f);

    turn (internals.colorKnob, 2.5);
    EXPECT_EQ (ProcessorTestSupport::colorAmountOf (processor), parameter (ParameterIDs::color));
    EXPECT_NEAR (ProcessorTestSupport::colorAmountOf (processor), 2.5f, 1e-6f);

    // triggerClick() posts the click instead of performing it, hence the delivery that follows.
    internals.autoGainButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (ProcessorTestSupport::gainCompensationOnOf (processor));
    EXPECT_EQ (parameter (ParameterIDs::gainCompensation), 1.0f);
}

TEST_F (EditorTimerTest, HostAutomationMovesTheKnobsAndTheMembersAlike)
{
    auto* output = processor.parameters.getParameter (ParameterIDs::output);
    // Hosts speak in normalised values, so 6.5 is first mapped to its place between 0 and 1.
    output->setValueNotifyingHost (output->convertTo0to1 (6.5f));
    deliverPendingMessages();

    EXPECT_DOUBLE_EQ (internals.outputKnob.getValue(), 6.5);
    EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).outputDb.load(), 6.5f);
}

TEST_F (EditorTimerTest, InformationButtonSwitchesTooltipsAndStarsToggleAlone)
{
    internals.infoButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (internals.infoButton.getToggleState());

    internals.mirelButton.triggerClick();
    deliverPendingMessages();

    for (auto* star : editor.starButtons())
        EXPECT_EQ (star->getToggleState(), star == &internals.mirelButton);
}

TEST_F (EditorTimerTest, TheLogoOpensTheWebPageOnceAndComesBackOff)
{
    // A stand-in for the desktop's opener records what it was asked to open.
    const auto record = temp.folder.getChildFile ("opened.txt");
    // JUCE opens web addresses on Linux through programs looked up by name, this one among them,
    // so a script of that name placed first in PATH is found before the real one.
    const auto opener = temp.folder.getChildFile ("xdg-open");
    // Appending gives every launch a line of its own, so a second opening would show in the count.
    // The file is written without a byte-order mark, because the system needs "#!" as its very
    // first bytes.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    const juce::String previousPath (std::getenv ("PATH"));
    ::setenv ("PATH", (temp.folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    // The click is handled during the delivery, so PATH must stay changed until that is done.
    internals.logoButton.triggerClick();
    deliverPendingMessages();

    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    EXPECT_FALSE (internals.logoButton.getToggleState());

    // The opener runs in a process of its own; give it a few seconds at most.
    for (int wait = 0; wait < 500 && ! record.existsAsFile(); ++wait)
        juce::Thread::sleep (10);

    juce::StringArray opened;
    // Trimmed so that the script's closing newline does not count as a further line.
    opened.addLines (record.loadFileAsString().trim());
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], VELORINA_PRODUCT_URL);
}
