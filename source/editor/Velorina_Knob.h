#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the editor's five knobs as frames of the knob filmstrip; the pointer angle comes from the
// artwork, not from the slider's rotary parameters.
class Velorina_Knob  : public juce::LookAndFeel_V4
{
public:
    Velorina_Knob();
    ~Velorina_Knob() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    juce::Image knobStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Velorina_Knob)
};
