#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a rotary slider as one frame of a filmstrip: square frames as wide as the strip, stacked
// top to bottom, the frame count being the strip's height over its width. The pointer's angle comes
// from the artwork, not from the slider's rotary parameters. Without a strip (an image that failed
// to load) it writes "No Image" in the fallback colour instead.
class FilmstripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FilmstripLookAndFeel (juce::Image filmstrip, juce::Colour fallbackTextColour);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    juce::Image strip;

private:
    // The frame that shows the slider's value: its linear position between minimum and maximum,
    // rounded up, so that any value above the minimum leaves frame 0.
    int frameIndex (const juce::Slider& slider) const;
    void drawFrame (juce::Graphics& g, int x, int y, int width, int height, const juce::Slider& slider) const;
    void drawMissingImageText (juce::Graphics& g, int width, int height) const;

    const juce::Colour missingImageTextColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripLookAndFeel)
};
