#pragma once

#include "Fonts.h"

// The complete front panel at its design size, with the tubes' windows and the top rows left clear.
namespace Panel
{
    juce::Image draw (const Fonts& fonts);
}
