#pragma once

#include <juce_graphics/juce_graphics.h>

// The PNGs compiled into the plug-in, by what they show. Decode them with
// juce::ImageCache::getFromMemory (resource.data, resource.size).
namespace Artwork
{
    struct Resource
    {
        const void* data = nullptr;
        int size = 0;
    };

    inline constexpr int numTubeFrames = 16;

    Resource panel();
    Resource logo();
    Resource on();
    Resource off();
    Resource hexagon();
    Resource info();
    Resource x4();
    Resource x8();
    Resource x16();
    Resource knobStrip();
    Resource ledStrip();
    Resource tubeFrame (int index);   // 0 .. numTubeFrames - 1; an empty resource outside that

    juce::Image load (Resource resource);
}
