#pragma once

#include <juce_graphics/juce_graphics.h>

// The clip LED's filmstrip: one round lamp in eight colours from green to red.
namespace Led
{
    constexpr int frameSize = 64;
    constexpr float lampDiameter = 32.0f;

    juce::Image strip();

    // A chrome bezel for the panel, around a lamp drawn into a control of side controlSize.
    void drawBezel (juce::Graphics& g, juce::Point<float> centre, float controlSize);
}
