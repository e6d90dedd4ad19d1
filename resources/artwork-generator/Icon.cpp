/*
 * Draws the desktop icon at any size: a shaded hexagonal rim with the last tube frame showing
 * through its window, and a thin dark line where the two meet. All measures are shares of the
 * icon's size, so the sizes differ in scale and not in layout.
 */
#include "Icon.h"

#include "Canvas.h"
#include "Tube.h"

namespace Icon
{
    namespace
    {
        constexpr int brightestGlow = Tube::frameCount - 1;
        // Hexagons as wide as the icon are sqrt(3)/2 as tall; the window sits inside a panel rim.
        constexpr float heightPerWidth = 0.8660254f;
        constexpr float rimShare = 0.09f;
        const juce::Colour rimLight (236, 240, 232);
        const juce::Colour rimShade (178, 190, 170);
        const juce::Colour lip (60, 62, 60);
    }

    juce::Image draw (int size)
    {
        auto image = Canvas::create (size, size);
        juce::Graphics g (image);

        const auto extent = (float) size;
        const juce::Point<float> centre (extent * 0.5f, extent * 0.5f);
        // For size 128 the rim is about 122.9 wide, and the window, with 9 percent taken off on
        // each side, about 100.8.
        const auto outerWidth = extent * 0.96f;
        const auto rim = Canvas::hexagon (centre, outerWidth, outerWidth * heightPerWidth);
        const auto windowWidth = outerWidth * (1.0f - 2.0f * rimShare);
        const auto window = Canvas::hexagon (centre, windowWidth, windowWidth * heightPerWidth);

        g.setGradientFill (juce::ColourGradient (rimLight, centre.x, 0.0f, rimShade, centre.x, extent, false));
        g.fillPath (rim);

        // The middle of the tube, where the plates glow, fills the window.
        const auto tube = Tube::frame (brightestGlow);
        // The middle 80 percent of the frame's width spans the window; the point 55 percent down
        // lands on its centre.
        const auto scale = windowWidth / ((float) Tube::width * 0.8f);
        const auto tubeCentre = juce::Point<float> ((float) Tube::width * 0.5f, (float) Tube::height * 0.55f);
        {
            // The clip ends with this block, otherwise it would cut away the outer half of the lip
            // drawn below.
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (window);
            // clang-format off
            g.drawImageTransformed (tube, juce::AffineTransform::translation (-tubeCentre.x, -tubeCentre.y)
                                                .scaled (scale)
                                                .translated (centre.x, centre.y), false);
            // clang-format on
        }

        g.setColour (lip);
        // The line is 2 pixels thick at size 256 and does not get thinner than 1 below 128.
        g.strokePath (window, juce::PathStrokeType (juce::jmax (1.0f, extent / 128.0f)));
        return image;
    }
}
