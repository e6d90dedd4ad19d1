#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <thread>

// The editor's controls tied to their parameters as the framework's parameter attachments tie
// them (the same gestures and values towards the host, the same texts, ranges and double-click
// defaults), but following a change made on another thread from the editor's own timer. The
// framework's attachments answer every change on the host's audio thread by posting a message from
// there, which allocates, locks and writes to a pipe; a binding answers it with nothing and shows
// the new value on the editor's next tick.
namespace ParameterBindings
{
    // One parameter and the way its control shows a value (in the parameter's own units).
    class Binding : private juce::AudioProcessorParameter::Listener
    {
    public:
        Binding (juce::RangedAudioParameter& parameterToBind, std::function<void (float)> showValue);
        ~Binding() override;

        // Shows the parameter's value if it changed since it was last shown; the editor's timer
        // calls it on every tick.
        void follow();

        void sendInitialUpdate();
        void beginGesture();
        void endGesture();
        void setValueAsPartOfGesture (float newValue);
        void setValueAsCompleteGesture (float newValue);

        juce::RangedAudioParameter& parameter;

    private:
        // A change on the editor's own thread is shown at once, as the framework's attachments
        // show it; on any other thread it is left to follow().
        void parameterValueChanged (int, float newValue) override;
        void parameterGestureChanged (int, bool) override {}
        void show (float normalisedValue);

        std::function<void (float)> showValue;
        const std::thread::id editorThread = std::this_thread::get_id();

        // Never a normalised value, so that the first follow() shows the parameter's.
        float shownValue = -1.0f;
    };

    class SliderBinding : private juce::Slider::Listener
    {
    public:
        SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider);
        ~SliderBinding() override;

        void follow() { binding.follow(); }

    private:
        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override { binding.beginGesture(); }
        void sliderDragEnded (juce::Slider*) override { binding.endGesture(); }
        void setValue (float newValue);

        juce::Slider& slider;
        Binding binding;
        bool ignoreCallbacks = false;
    };

    class ComboBoxBinding : private juce::ComboBox::Listener
    {
    public:
        ComboBoxBinding (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox);
        ~ComboBoxBinding() override;

        void follow() { binding.follow(); }

    private:
        void comboBoxChanged (juce::ComboBox*) override;
        void setValue (float newValue);

        juce::ComboBox& comboBox;
        Binding binding;
        bool ignoreCallbacks = false;
    };

    class ButtonBinding : private juce::Button::Listener
    {
    public:
        ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& button);
        ~ButtonBinding() override;

        void follow() { binding.follow(); }

    private:
        void buttonClicked (juce::Button*) override;
        void setValue (float newValue);

        juce::Button& button;
        Binding binding;
        bool ignoreCallbacks = false;
    };
}
