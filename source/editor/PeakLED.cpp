/*
 * Draws a slider as a frame of the LED filmstrip, which is loaded once at construction.
 */
#include "PeakLED.h"

#include "Artwork.h"
#include "FilmstripSlider.h"

brightmoss_PeakLED::brightmoss_PeakLED()
    : ledStrip (Artwork::load (Artwork::ledStrip()))
{
}

brightmoss_PeakLED::~brightmoss_PeakLED() = default;

void brightmoss_PeakLED::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float, float, float, juce::Slider& slider)
{
    // An image that failed to load is invalid; black text then takes the lamp's place.
    if (ledStrip.isValid())
        FilmstripSlider::drawFrame (g, ledStrip, x, y, width, height, slider);
    else
        FilmstripSlider::drawMissingImageText (g, juce::Colours::black, width, height);
}
