/*
 * Draws the button faces and the logo. The lettered ones get their paths from textOutline, adjust
 * their width and fill them on a transparent canvas; the information symbol is built from plain
 * shapes. The hexagon bypasses JUCE's drawing and computes its antialiasing by counting sample
 * points, so that it can deliver 16-bit alpha.
 */
#include "Glyphs.h"
#include "Canvas.h"

namespace Glyphs
{
    namespace
    {
        constexpr int wordSize = 200;
        constexpr float wordCapHeight = 84.0f;
        constexpr float wordSqueeze = 0.9f;   // slightly condensed capitals, so that X16 still fits
        constexpr float wordMaxWidth = 184.0f;

        constexpr int symbolSize = 100;

        constexpr int hexagonSubsamples = 16;
    }

    juce::Image word (const Fonts& fonts, const juce::String& text, juce::Colour colour)
    {
        const auto centre = juce::Point<float> (wordSize * 0.5f, wordSize * 0.5f);
        auto path = textOutline (fonts.bold (100.0f), text, centre, wordCapHeight, 0.02f);
        // Squeezing about the centre keeps the word in the middle of the image.
        path.applyTransform (juce::AffineTransform::scale (wordSqueeze, 1.0f, centre.x, centre.y));

        // Measured after the squeeze. A word still too wide shrinks in both directions to keep its
        // proportions: 200 wide is scaled by 0.92, which also makes it lower than the other words.
        const auto width = path.getBounds().getWidth();
        if (width > wordMaxWidth)
            path.applyTransform (juce::AffineTransform::scale (wordMaxWidth / width, wordMaxWidth / width, centre.x, centre.y));

        auto image = Canvas::create (wordSize, wordSize);
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillPath (path);
        return image;
    }

    juce::Image information()
    {
        // The ring's line is centred on its radius, so it runs from 39 to 47 and stays 3 pixels
        // clear of the image's edge. The dot ends at 35.5 and the stem starts at 41, leaving a gap
        // of 5.5.
        constexpr float ringRadius = 43.0f, ringThickness = 8.0f;
        constexpr float dotRadius = 6.5f, stemWidth = 11.5f, stemTop = 41.0f, stemBottom = 76.0f;
        const auto centre = symbolSize * 0.5f;

        auto image = Canvas::create (symbolSize, symbolSize);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.drawEllipse (centre - ringRadius, centre - ringRadius, ringRadius * 2.0f, ringRadius * 2.0f, ringThickness);
        g.fillEllipse (centre - dotRadius, 29.0f - dotRadius, dotRadius * 2.0f, dotRadius * 2.0f);
        g.fillRoundedRectangle (centre - stemWidth * 0.5f, stemTop, stemWidth, stemBottom - stemTop, 2.5f);
        return image;
    }

    juce::Image logo (const Fonts& fonts)
    {
        const juce::Rectangle<float> tile (24.0f, 5.0f, 52.0f, 52.0f);
        constexpr float lineThickness = 3.5f;

        auto image = Canvas::create (symbolSize, symbolSize);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // A stroke lies half on each side of its path; pulling the path in by half the thickness
        // puts the outer edge on the tile's border.
        g.drawRoundedRectangle (tile.reduced (lineThickness * 0.5f), 4.0f, lineThickness);

        // The large letters sit 4 pixels below the tile's centre, which leaves room for the small
        // number in the upper left corner.
        g.fillPath (textOutline (fonts.bold (100.0f), "Bm", tile.getCentre().translated (0.0f, 4.0f), 21.0f));
        g.fillPath (textOutline (fonts.bold (100.0f), "35", { tile.getX() + 11.0f, tile.getY() + 10.5f }, 7.0f));

        auto name = textOutline (fonts.bold (100.0f), "brightmoss", { 50.0f, 78.0f }, 11.0f, 0.02f);
        // The name is narrowed only horizontally, so its height stays the same. At most 94 wide,
        // it keeps 3 pixels free on each side.
        const auto nameWidth = name.getBounds().getWidth();
        if (nameWidth > 94.0f)
            name.applyTransform (juce::AffineTransform::scale (94.0f / nameWidth, 1.0f, 50.0f, 78.0f));
        g.fillPath (name);
        return image;
    }

    std::vector<juce::uint16> hexagon (int size)
    {
        // Flat top and bottom, pointed left and right corners touching the image's sides.
        const auto halfWidth = size * 0.5;
        // For size 200 the half width is 100 and the half height about 86.6, the proportions of a
        // regular hexagon.
        const auto halfHeight = halfWidth * std::sqrt (3.0) * 0.5;
        const auto inside = [=] (double x, double y) {
            const auto dx = std::abs (x - halfWidth), dy = std::abs (y - size * 0.5);
            // The permitted dx falls from the full half width at the middle to half of it at the
            // top and bottom edges, 100 to 50 for size 200.
            return dy <= halfHeight && dx <= halfWidth - dy * halfWidth / (2.0 * halfHeight);
        };

        std::vector<juce::uint16> rgba ((size_t) (size * size * 4));
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                // Tests the centres of 16 by 16 cells in the pixel, so alpha has 257 possible
                // steps; 64 hits of 256 give 16384.
                int covered = 0;
                for (int sy = 0; sy < hexagonSubsamples; ++sy)
                    for (int sx = 0; sx < hexagonSubsamples; ++sx)
                        covered += inside (x + (sx + 0.5) / hexagonSubsamples, y + (sy + 0.5) / hexagonSubsamples) ? 1 : 0;

                auto* pixel = rgba.data() + (size_t) ((y * size + x) * 4);
                // The colour stays white even where alpha is 0: the values are not premultiplied,
                // and alpha alone carries the shape.
                pixel[0] = pixel[1] = pixel[2] = 0xffff;
                pixel[3] = (juce::uint16) juce::roundToInt (65535.0 * covered / (hexagonSubsamples * hexagonSubsamples));
            }
        }
        return rgba;
    }
}
