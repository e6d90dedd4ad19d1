#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes the pictures as PNG files. Each file is written beside its target under a temporary name
// and renamed over it only when complete, so a failed run never leaves a half-written image.
namespace PngWriter
{
    // 8 bits per channel: RGBA for images with alpha, RGB for opaque ones (JUCE's own encoder).
    juce::Result write (const juce::Image& image, const juce::File& target);

    // 16 bits per channel RGBA, straight (not premultiplied) alpha, row-major, 4 values per pixel.
    juce::Result write16BitRgba (int width, int height, const std::vector<juce::uint16>& rgba,
                                 const juce::File& target);
}
