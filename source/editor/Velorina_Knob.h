#pragma once

#include "Artwork.h"
#include "FilmstripLookAndFeel.h"

// The editor's five knobs, frames of the knob filmstrip; white text if the strip failed to load.
class Velorina_Knob : public FilmstripLookAndFeel
{
public:
    Velorina_Knob() : FilmstripLookAndFeel (Artwork::load (Artwork::knobStrip()), juce::Colours::white) {}
};
