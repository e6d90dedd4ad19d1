#pragma once

#include "Artwork.h"
#include "FilmstripLookAndFeel.h"

// The clip LED, a rotary slider from -6 to +6 dB shown as one of the lamp frames of the LED
// filmstrip, green at the bottom of the scale and red at the top; black text if the strip failed
// to load.
class brightmoss_PeakLED : public FilmstripLookAndFeel
{
public:
    brightmoss_PeakLED() : FilmstripLookAndFeel (Artwork::load (Artwork::ledStrip()), juce::Colours::black) {}
};
