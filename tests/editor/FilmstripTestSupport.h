#pragma once

#include "RecordingGraphicsContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A filmstrip whose frame k is filled with red level k, so that a drawn frame tells its index.
inline juce::Image makeNumberedStrip (int frameSize, int numFrames)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * numFrames, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        g.setColour (juce::Colour ((juce::uint8) frame, 0x40, 0x80));
        g.fillRect (0, frame * frameSize, frameSize, frameSize);
    }

    return strip;
}

struct DrawnFrame
{
    int index = -1;   // -1 when no image was drawn
    juce::Rectangle<float> area;
};

// Lets the look-and-feel draw the slider into a recording context and reports the frame it drew.
inline DrawnFrame drawSlider (juce::LookAndFeel& lookAndFeel, juce::Slider& slider, juce::Rectangle<int> area)
{
    RecordingGraphicsContext context;
    juce::Graphics g (context);
    dynamic_cast<juce::Slider::LookAndFeelMethods&> (lookAndFeel)
        .drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0.0f, 0.0f, 0.0f, slider);

    if (context.images.size() != 1)
        return {};

    const auto& drawn = context.images.front();
    return { drawn.image.getPixelAt (0, 0).getRed(), drawn.area };
}

// The glyphs of the "No Image" text a look-and-feel draws without its strip, in the given colour
// and integer rectangle.
inline auto noImageGlyphs (juce::Colour colour, juce::Rectangle<int> area)
{
    RecordingGraphicsContext expected;
    {
        juce::Graphics g (expected);
        g.setColour (colour);
        g.drawFittedText ("No Image", area, juce::Justification::centred, 1, 0.0f);
    }
    return expected.glyphs;
}
