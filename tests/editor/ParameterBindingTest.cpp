/*
 * Checks the link between the editor's controls and the processor's parameters in both directions.
 * Going out, a simulated drag, a click and a selection must reach a processor listener as a begin,
 * its values and an end. Coming in, parameters set on another thread must leave the controls alone
 * until the editor's timer callback runs. The fixture stops that timer, so a test calls the
 * callback itself when it wants a tick.
 */
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // What the host hears of the parameters, in order.
    class HostRecorder : private juce::AudioProcessorListener
    {
    public:
        // Listens for as long as it lives and keeps a reference, so it must be destroyed before
        // the processor. Notices arrive on the thread that changes the parameter and events has no
        // lock, so use it where the test's own thread makes the changes.
        explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostRecorder() override { processor.removeListener (this); }

        juce::StringArray events;

    private:
        // Keeps the parameter's index and drops the value, so the tests compare the order of
        // notices as plain strings.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("value " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }

        juce::AudioProcessor& processor;
    };

    class ParameterBindingTest : public ::testing::Test
    {
    protected:
        ParameterBindingTest()
        {
            editor.stopTimer();   // ticks are driven by hand
            // Clears what building the editor may have posted, so that it cannot mix with a test's
            // own messages.
            deliverPendingMessages();
        }

        // The lookup's result is dereferenced unchecked, so the ID must be one the processor has.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
        int indexOf (const char* id) { return parameter (id).getParameterIndex(); }

        // A press, a drag of some pixels upwards and a release, as the user's mouse makes them.
        static void drag (juce::Slider& slider)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            const juce::Point<float> start (10.0f, 40.0f);
            // Each event carries the same press point and a click count of one, so the slider sees
            // a single click that moves from y = 40 to y = 10.
            const auto event = [&] (juce::Point<float> at, juce::ModifierKeys modifiers, bool dragged) {
                return juce::MouseEvent (source, at, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, start, now, 1, dragged);
            };

            slider.mouseDown (event (start, juce::ModifierKeys::leftButtonModifier, false));
            slider.mouseDrag (event (start.translated (0.0f, -30.0f), juce::ModifierKeys::leftButtonModifier, true));
            // The release holds no button; it is what closes the gesture.
            slider.mouseUp (event (start.translated (0.0f, -30.0f), {}, true));
        }

        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor { processor };
        EditorInternals internals { editor };
    };
}

// Hosts record automation from the gesture around the values: a drag is one gesture.
TEST_F (ParameterBindingTest, AKnobDraggedByTheUserReachesTheHostAsOneGesture)
{
    // A fixed size that contains the press point (10, 40).
    internals.saturationKnob.setBounds (0, 0, 80, 80);
    HostRecorder host (processor);
    drag (internals.saturationKnob);

    const auto index = juce::String (indexOf (ParameterIDs::saturation));
    // A begin, at least one value and an end; stopping here also keeps the indexing below in
    // range.
    ASSERT_GE (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin " + index);
    EXPECT_EQ (host.events[host.events.size() - 1], "end " + index);

    for (int i = 1; i < host.events.size() - 1; ++i)
        EXPECT_EQ (host.events[i], "value " + index);

    EXPECT_GT (internals.saturationKnob.getValue(), 1.0);
    // The parameter holds a float from 0 to 1 and the knob a double, so the one is converted back
    // and the other narrowed before the exact comparison.
    EXPECT_EQ (parameter (ParameterIDs::saturation).convertFrom0to1 (parameter (ParameterIDs::saturation).getValue()),
               (float) internals.saturationKnob.getValue());
}

TEST_F (ParameterBindingTest, TheButtonAndTheSelectorReachTheHostAsOneGestureEach)
{
    HostRecorder host (processor);
    internals.autoGainButton.triggerClick();
    // triggerClick() only posts the click. Without this delivery the selector, which notifies at
    // once, would come first in the events.
    deliverPendingMessages();
    internals.oversamplingBox.setSelectedId (3, juce::sendNotificationSync);

    const auto gain = juce::String (indexOf (ParameterIDs::gainCompensation));
    const auto choice = juce::String (indexOf (ParameterIDs::oversampling));
    const juce::String expected[] { "begin " + gain, "value " + gain, "end " + gain, "begin " + choice, "value " + choice, "end " + choice };
    EXPECT_EQ (host.events, juce::StringArray (expected, (int) std::size (expected)));
}

// A change on another thread (the host's audio thread automates) posts nothing to the message
// thread; the editor's next tick shows it.
TEST_F (ParameterBindingTest, AChangeOnAnotherThreadShowsOnTheNextTick)
{
    std::thread host ([this] {
        for (auto [id, value] : { std::pair { ParameterIDs::output, 6.5f }, { ParameterIDs::gainCompensation, 1.0f }, { ParameterIDs::oversampling, 4.0f } })
            parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    });
    // Once joined, the three changes are complete and the controls can be read without a race.
    host.join();

    // Delivers whatever the change might have posted, so the old values below show that the
    // controls wait for the tick.
    deliverPendingMessages();
    EXPECT_EQ (internals.outputKnob.getValue(), 0.0);
    EXPECT_FALSE (internals.autoGainButton.getToggleState());
    EXPECT_EQ (internals.oversamplingBox.getSelectedId(), 1);

    editor.timerCallback();
    EXPECT_EQ (internals.outputKnob.getValue(), 6.5);
    EXPECT_TRUE (internals.autoGainButton.getToggleState());
    EXPECT_EQ (internals.oversamplingBox.getSelectedId(), 4);
    // The value has reached the processor's own controls too, not just the knob.
    EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).outputDb.load(), 6.5f);
}
