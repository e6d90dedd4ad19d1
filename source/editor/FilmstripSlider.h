#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a rotary slider as one frame of a filmstrip: square frames as wide as the strip, stacked
// top to bottom, the frame count being the strip's height over its width.
namespace FilmstripSlider
{
    // The frame that shows the slider's value: its linear position between minimum and maximum,
    // rounded up, so that any value above the minimum leaves frame 0.
    int frameIndex (const juce::Image& strip, const juce::Slider& slider);

    // Draws the frame for the slider's value into the largest square centred on the knob area.
    void drawFrame (juce::Graphics& g, const juce::Image& strip,
                    int x, int y, int width, int height, const juce::Slider& slider);

    // Shown instead of the frame when the strip failed to load.
    void drawMissingImageText (juce::Graphics& g, juce::Colour colour, int width, int height);
}
