#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the clip LED, a rotary slider from -6 to +6 dB, as one of the lamp frames of the LED
// filmstrip: green at the bottom of the scale, red at the top.
class brightmoss_PeakLED  : public juce::LookAndFeel_V4
{
public:
    brightmoss_PeakLED();
    ~brightmoss_PeakLED() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    juce::Image ledStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (brightmoss_PeakLED)
};
