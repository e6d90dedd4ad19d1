#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by all the pictures: software canvases (so the pixels do not depend on
// the machine), hexagon outlines, soft shadows and a fixed-seed grain.
namespace Canvas
{
    juce::Image create (int width, int height, juce::Image::PixelFormat format = juce::Image::ARGB);

    // A flat-topped hexagon with pointed left and right corners filling the given box.
    juce::Path hexagon (juce::Point<float> centre, float width, float height);

    // The same hexagon grown outwards by the given distance on every edge.
    juce::Path grownHexagon (juce::Point<float> centre, float width, float height, float distance);

    // Paints the path's shape blurred by radius (in pixels), shifted by offset, in colour.
    void drawSoftShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                         float radius, juce::Point<float> offset);

    // A glow: like a shadow, but the blurred shape brightens what lies beneath it.
    void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius);

    // Adds a little deterministic noise to the colour channels inside area, leaving alpha alone.
    void addGrain (juce::Image& image, juce::Rectangle<int> area, float amount, juce::uint32 seed);

    // Mottles the colours inside area with smooth noise of the given feature size: each channel is
    // multiplied by a factor between 1 - depth and 1 + depth. Alpha is left alone.
    void addMottle (juce::Image& image, juce::Rectangle<int> area, float depth, float featureSize, juce::uint32 seed);

    // Multiplies every pixel's alpha by (1 - coverage of the mask's shape).
    void cutOut (juce::Image& image, const juce::Path& holes);

    juce::Colour scaled (juce::Colour colour, float factor);

    // A tiny fixed-seed generator, so that every run draws the same grain.
    class Random
    {
    public:
        explicit Random (juce::uint32 seed) noexcept : state (seed == 0 ? 0x9e3779b9u : seed) {}

        juce::uint32 next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        }

        float nextFloat() noexcept { return (float) (next() >> 8) / (float) (1u << 24); }

    private:
        juce::uint32 state;
    };
}
