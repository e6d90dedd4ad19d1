#pragma once

#include <juce_graphics/juce_graphics.h>

// The glowing vacuum tube, seen from the front on black, in its sixteen stages of glow.
namespace Tube
{
    constexpr int frameCount = 16;
    constexpr int width = 450;
    constexpr int height = 787;

    juce::Image frame (int index);
}
