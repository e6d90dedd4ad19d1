#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces the artwork is lettered in, read from font files so that the pictures do not
// depend on the fonts a machine happens to have.
struct Fonts
{
    static juce::Result load (Fonts& fonts);

    juce::Font regular (float height) const { return juce::Font (regularFace).withHeight (height); }
    juce::Font bold (float height) const { return juce::Font (boldFace).withHeight (height); }

    juce::Typeface::Ptr regularFace, boldFace;
};

// The outline of a line of text, scaled so that its capital letters are capHeight high, and
// centred on centre. The result can be filled, stroked or used as a mask.
juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre,
                        float capHeight, float extraKerning = 0.0f);
