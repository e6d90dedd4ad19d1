#pragma once

#include <juce_graphics/juce_graphics.h>

// The metal knob: its filmstrip, and the bed the panel paints under each knob.
namespace Knob
{
    constexpr int stripFrames = 100;
    constexpr int frameSize = 90;
    constexpr float capDiameterInFrame = 77.0f;
    constexpr float travelDegrees = 140.0f;   // either side of straight up

    juce::Image strip();

    struct BedStyle
    {
        juce::Colour scale;      // ticks and arc
        juce::Colour surround;   // the ground around the knob, for the collar's shading
        bool drawArc;
    };

    // Shadow, collar and scale around a knob whose control occupies a square of side controlSize.
    void drawBed (juce::Graphics& g, juce::Point<float> centre, float controlSize, const BedStyle& style);
}
