#pragma once

#include <juce_graphics/juce_graphics.h>

// The field of hexagonal tiles on the panel: one tile framing each window, one under each star
// button, and smaller ones packed around them, thinning out towards the field's edge.
namespace HexField
{
    struct Tile
    {
        juce::Point<float> centre;
        float width, height;
    };

    constexpr float windowRim = 6.0f;   // tile face left standing around each window

    std::vector<Tile> layOut();
}
