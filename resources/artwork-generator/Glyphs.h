#pragma once

#include "Fonts.h"

// The small faces of the image buttons: words and symbols on transparent ground. The buttons paint
// them in their own colours, so only the shapes matter; they are drawn to stay legible when shrunk
// to a sixth of their size.
namespace Glyphs
{
    juce::Image word (const Fonts& fonts, const juce::String& text, juce::Colour colour);
    juce::Image information();
    juce::Image logo (const Fonts& fonts);

    // The star buttons' hexagon as 16-bit RGBA values: opaque white, edges antialiased.
    std::vector<juce::uint16> hexagon (int size);
}
