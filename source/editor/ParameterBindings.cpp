/*
 * Carries values both ways between a parameter and a slider, combo box or button. Towards the
 * control, Binding turns the normalised value into the parameter's units and passes it to a
 * callback, which sets the control with ignoreCallbacks raised so that the change is not echoed to
 * the host. Towards the host, the control's listener hands its value to Binding, which drops one
 * the parameter already has. Control and parameter must both outlive the binding, whose destructor
 * unregisters from them.
 */
#include "ParameterBindings.h"

namespace ParameterBindings
{
    namespace
    {
        // The parameter's range moved to the bounds a slider asks about.
        juce::NormalisableRange<float> withBounds (juce::NormalisableRange<float> range, double start, double end)
        {
            // The range came in by value, so the slider's functions keep their captured one
            // unchanged.
            range.start = (float) start;
            range.end = (float) end;
            return range;
        }
    }

    Binding::Binding (juce::RangedAudioParameter& parameterToBind, std::function<void (float)> showValueToUse)
        : parameter (parameterToBind), showValue (std::move (showValueToUse))
    {
        parameter.addListener (this);
    }

    Binding::~Binding()
    {
        parameter.removeListener (this);
    }

    void Binding::follow()
    {
        // Compared exactly and in normalised form; a change that parameterValueChanged() already
        // showed has updated shownValue and is not shown twice.
        const auto value = parameter.getValue();

        if (value != shownValue)
            show (value);
    }

    void Binding::sendInitialUpdate()
    {
        show (parameter.getValue());
    }

    void Binding::parameterValueChanged (int, float newValue)
    {
        // editorThread is the thread that constructed the binding. On another one shownValue stays
        // untouched, so follow() still finds the difference.
        if (std::this_thread::get_id() == editorThread)
            show (newValue);
    }

    void Binding::show (float normalisedValue)
    {
        // Kept normalised for follow(), while the callback gets the parameter's units: in a linear
        // range of -12 to 12, 0.75 is shown as 6.
        shownValue = normalisedValue;

        if (showValue != nullptr)
            showValue (parameter.convertFrom0to1 (normalisedValue));
    }

    void Binding::beginGesture()
    {
        parameter.beginChangeGesture();
    }

    void Binding::endGesture()
    {
        parameter.endChangeGesture();
    }

    // Opens no gesture itself: SliderBinding begins one when a drag starts and ends it when the
    // drag ends.
    void Binding::setValueAsPartOfGesture (float newValue)
    {
        const auto normalised = parameter.convertTo0to1 (newValue);

        if (parameter.getValue() != normalised)
            parameter.setValueNotifyingHost (normalised);
    }

    void Binding::setValueAsCompleteGesture (float newValue)
    {
        const auto normalised = parameter.convertTo0to1 (newValue);

        // Leaving before the gesture opens spares the host an empty one.
        if (parameter.getValue() == normalised)
            return;

        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    //==============================================================================
    SliderBinding::SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& sliderToBind)
        : slider (sliderToBind), binding (parameter, [this] (float value) { setValue (value); })
    {
        // The parameter's text functions work on normalised values, the slider in the parameter's
        // units, hence the conversions. Both functions hold the parameter by reference and stay on
        // the slider after this binding is gone.
        slider.valueFromTextFunction = [&parameter] (const juce::String& text) { return (double) parameter.convertFrom0to1 (parameter.getValueForText (text)); };
        slider.textFromValueFunction = [&parameter] (double value) { return parameter.getText (parameter.convertTo0to1 ((float) value), 0); };
        slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

        // The slider's range is the parameter's, with the parameter's own mapping and snapping.
        const auto range = parameter.getNormalisableRange();

        juce::NormalisableRange<double> sliderRange {
            (double) range.start, (double) range.end,
            [range] (double start, double end, double normalised) { return (double) withBounds (range, start, end).convertFrom0to1 ((float) normalised); },
            [range] (double start, double end, double mapped) { return (double) withBounds (range, start, end).convertTo0to1 ((float) mapped); },
            [range] (double start, double end, double mapped) { return (double) withBounds (range, start, end).snapToLegalValue ((float) mapped); }
        };
        // The constructor taking mapping functions has no arguments for these, so they are copied
        // before the slider receives the range.
        sliderRange.interval = range.interval;
        sliderRange.skew = range.skew;
        sliderRange.symmetricSkew = range.symmetricSkew;
        slider.setNormalisableRange (sliderRange);

        // Not yet listening, so the first value cannot come back as an edit. setValue() is silent
        // when the value is unchanged, hence the explicit valueChanged().
        binding.sendInitialUpdate();
        slider.valueChanged();
        slider.addListener (this);
    }

    SliderBinding::~SliderBinding()
    {
        slider.removeListener (this);
    }

    void SliderBinding::setValue (float newValue)
    {
        // The notification must be synchronous: a later one would arrive after the flag is
        // restored and be taken for a user's edit.
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
        slider.setValue (newValue, juce::sendNotificationSync);
    }

    void SliderBinding::sliderValueChanged (juce::Slider*)
    {
        if (! ignoreCallbacks)
            binding.setValueAsPartOfGesture ((float) slider.getValue());
    }

    //==============================================================================
    ComboBoxBinding::ComboBoxBinding (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBoxToBind)
        : comboBox (comboBoxToBind), binding (parameter, [this] (float value) { setValue (value); })
    {
        binding.sendInitialUpdate();
        comboBox.addListener (this);
    }

    ComboBoxBinding::~ComboBoxBinding()
    {
        comboBox.removeListener (this);
    }

    // With four items and a linear range of 1 to 4, the value 2 normalises to 1/3, and 1/3 * 3
    // selects index 1.
    void ComboBoxBinding::setValue (float newValue)
    {
        // The items stand for the parameter's range in equal steps.
        const auto index = juce::roundToInt (binding.parameter.convertTo0to1 (newValue) * (float) (comboBox.getNumItems() - 1));

        if (index == comboBox.getSelectedItemIndex())
            return;

        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
        comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    void ComboBoxBinding::comboBoxChanged (juce::ComboBox*)
    {
        if (ignoreCallbacks)
            return;

        const auto numItems = comboBox.getNumItems();
        const auto selected = (float) comboBox.getSelectedItemIndex();
        // The inverse of setValue(): the third of four items gives 2/3. A single item gives 0
        // instead of dividing by zero.
        const auto normalised = numItems > 1 ? selected / (float) (numItems - 1) : 0.0f;
        binding.setValueAsCompleteGesture (binding.parameter.convertFrom0to1 (normalised));
    }

    //==============================================================================
    ButtonBinding::ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& buttonToBind)
        : button (buttonToBind), binding (parameter, [this] (float value) { setValue (value); })
    {
        binding.sendInitialUpdate();
        button.addListener (this);
    }

    ButtonBinding::~ButtonBinding()
    {
        button.removeListener (this);
    }

    void ButtonBinding::setValue (float newValue)
    {
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
        // The threshold is in the parameter's units, and exactly 0.5 counts as on.
        button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
    }

    void ButtonBinding::buttonClicked (juce::Button*)
    {
        // A click has no drag around it, so it is sent as a whole gesture.
        if (! ignoreCallbacks)
            binding.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
    }
}
