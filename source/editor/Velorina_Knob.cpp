/*
 * Draws a rotary slider as one frame of a filmstrip loaded at construction, or a white text
 * message if it failed to load; the position and angle arguments are ignored.
 */
#include "Velorina_Knob.h"

#include "Artwork.h"
#include "FilmstripSlider.h"

Velorina_Knob::Velorina_Knob()
    : knobStrip (Artwork::load (Artwork::knobStrip()))
{
}

Velorina_Knob::~Velorina_Knob() = default;

void Velorina_Knob::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float, float, float, juce::Slider& slider)
{
    if (knobStrip.isValid())
        FilmstripSlider::drawFrame (g, knobStrip, x, y, width, height, slider);
    else
        FilmstripSlider::drawMissingImageText (g, juce::Colours::white, width, height);
}
