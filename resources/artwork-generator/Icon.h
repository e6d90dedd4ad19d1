#pragma once

#include <juce_graphics/juce_graphics.h>

// The Standalone's desktop icon: one of the panel's hexagonal windows, a tube glowing through it,
// on transparent ground, drawn at the sizes the desktop's icon theme asks for.
namespace Icon
{
    constexpr int sizes[] { 48, 128, 256 };

    juce::Image draw (int size);
}
