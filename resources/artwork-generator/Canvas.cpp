/*
 * Provides the pixel work behind the pictures: blank software images, hexagon paths, blurred
 * shapes, noise and cut-outs. Shadows and glows share one route: the shape is filled into a
 * single-channel mask, blurred as floats, tinted, and drawn back at the place it came from. Grain
 * draws from a sequential generator, while mottle hashes pixel positions, so only the grain
 * depends on the order in which pixels are visited. The functions that change an image work on its
 * pixels in place, and no state is kept between calls.
 */
#include "Canvas.h"

namespace Canvas
{
    namespace
    {
        constexpr int blurPasses = 3;

        // Three box blurs in a row come close to a Gaussian of the same radius.
        void boxBlur (std::vector<float>& values, int width, int height, int radius)
        {
            // A radius below one leaves the values as they are, so a very small shadow radius
            // gives an unblurred shape: 0.8 / 1.7 rounds to 0.
            if (radius < 1)
                return;

            // One scratch line serves rows and columns alike, hence the longer of the two sides.
            std::vector<float> line ((size_t) juce::jmax (width, height));
            const auto blurLine = [&] (auto at, int length) {
                for (int pass = 0; pass < blurPasses; ++pass)
                {
                    // The sum covers the 2 * radius + 1 values around position 0. Positions beyond
                    // the ends repeat the end value, so the edges do not darken.
                    float sum = 0.0f;
                    for (int i = -radius; i <= radius; ++i)
                        sum += at (juce::jlimit (0, length - 1, i));

                    for (int i = 0; i < length; ++i)
                    {
                        line[(size_t) i] = sum / (float) (2 * radius + 1);
                        sum += at (juce::jmin (length - 1, i + radius + 1)) - at (juce::jmax (0, i - radius));
                    }

                    // Results are copied back only after the whole line is done, because the
                    // running sum still needs the unblurred values.
                    for (int i = 0; i < length; ++i)
                        at (i) = line[(size_t) i];
                }
            };

            // Blurring all rows and then all columns gives the same result as a square box, with
            // far fewer additions.
            for (int y = 0; y < height; ++y)
                blurLine ([&] (int x) -> float& { return values[(size_t) (y * width + x)]; }, width);

            for (int x = 0; x < width; ++x)
                blurLine ([&] (int y) -> float& { return values[(size_t) (y * width + x)]; }, height);
        }

        float latticeValue (int x, int y, juce::uint32 seed)
        {
            // Hashes the grid point and seed, so the same input gives the same value without any
            // table. The casts to unsigned make negative coordinates and overflow wrap in a
            // defined way.
            auto h = (juce::uint32) x * 0x8da6b343u ^ (juce::uint32) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            // The low 16 bits are mapped to -1 to 1: 0 gives -1 and 0xffff gives 1.
            return (float) (h & 0xffffu) / 65535.0f * 2.0f - 1.0f;
        }

        float smoothNoise (float x, float y, juce::uint32 seed)
        {
            // floor, unlike a plain cast, also rounds negative coordinates down, so they land in
            // the right cell.
            const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
            // The curve is flat at 0 and 1, so neighbouring cells join without a visible crease;
            // 0.25 becomes about 0.156.
            const auto fade = [] (float t) { return t * t * (3.0f - 2.0f * t); };
            const auto tx = fade (x - (float) x0), ty = fade (y - (float) y0);
            const auto top = juce::jmap (tx, latticeValue (x0, y0, seed), latticeValue (x0 + 1, y0, seed));
            const auto bottom = juce::jmap (tx, latticeValue (x0, y0 + 1, seed), latticeValue (x0 + 1, y0 + 1, seed));
            return juce::jmap (ty, top, bottom);
        }

        juce::Image blurredShape (const juce::Path& shape, juce::Colour colour, float radius,
                                  juce::Rectangle<int>& area)
        {
            // The margin must hold everything the blur spreads. For a radius of 10 the box radius
            // is 6, three passes reach 18 pixels, and the margin is 22.
            const auto margin = (int) std::ceil (radius * 2.0f) + 2;
            // The caller gets area back, since it needs to know where the blurred image belongs.
            area = shape.getBounds().getSmallestIntegerContainer().expanded (margin);

            juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                              juce::SoftwareImageType());
            {
                juce::Graphics mg (mask);
                mg.setColour (juce::Colours::white);
                mg.fillPath (shape, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
            }

            std::vector<float> values ((size_t) (area.getWidth() * area.getHeight()));
            {
                const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                        values[(size_t) (y * area.getWidth() + x)] = *data.getPixelPointer (x, y) / 255.0f;
            }

            boxBlur (values, area.getWidth(), area.getHeight(), juce::roundToInt (radius / 1.7f));

            // The blurred coverage scales the colour's own alpha, so a half-transparent colour
            // stays at most half opaque.
            auto result = create (area.getWidth(), area.getHeight());
            const juce::Image::BitmapData data (result, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    data.setPixelColour (x, y, colour.withMultipliedAlpha (values[(size_t) (y * area.getWidth() + x)]));

            return result;
        }
    }

    juce::Image create (int width, int height, juce::Image::PixelFormat format)
    {
        return juce::Image (format, width, height, true, juce::SoftwareImageType());
    }

    juce::Path hexagon (juce::Point<float> centre, float width, float height)
    {
        // The upper and lower corners lie a quarter of the width from the centre: a width of 100
        // puts them at 25 and the side corners at 50. The hexagon is regular only if height is
        // width * sqrt (3) / 2.
        const auto halfWidth = width * 0.5f;
        const auto quarterWidth = width * 0.25f;
        const auto halfHeight = height * 0.5f;

        juce::Path path;
        path.startNewSubPath (centre.x - halfWidth, centre.y);
        path.lineTo (centre.x - quarterWidth, centre.y - halfHeight);
        path.lineTo (centre.x + quarterWidth, centre.y - halfHeight);
        path.lineTo (centre.x + halfWidth, centre.y);
        path.lineTo (centre.x + quarterWidth, centre.y + halfHeight);
        path.lineTo (centre.x - quarterWidth, centre.y + halfHeight);
        path.closeSubPath();
        return path;
    }

    juce::Path grownHexagon (juce::Point<float> centre, float width, float height, float distance)
    {
        // Moving each slanted edge outwards by d moves the side corners by d / cos 30 degrees.
        const auto slantGrowth = distance / std::cos (juce::MathConstants<float>::pi / 6.0f);
        // The 30 degrees hold for a regular hexagon. A distance of 6 adds about 13.9 to the width
        // and 12 to the height, which keeps it regular.
        return hexagon (centre, width + 2.0f * slantGrowth, height + 2.0f * distance);
    }

    void drawSoftShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                         float radius, juce::Point<float> offset)
    {
        juce::Rectangle<int> area;
        const auto shadow = blurredShape (shape, colour, radius, area);
        g.drawImageTransformed (shadow, juce::AffineTransform::translation ((float) area.getX() + offset.x, (float) area.getY() + offset.y));
    }

    void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius)
    {
        // This is ordinary blending with no offset, so the glow brightens only where its colour is
        // lighter than the ground.
        drawSoftShadow (g, shape, colour, radius, {});
    }

    void addGrain (juce::Image& image, juce::Rectangle<int> area, float amount, juce::uint32 seed)
    {
        Random random (seed);
        // Clipping comes first because the pixel access below does no range check. One random
        // number is used per visited pixel, so a different clipped area also changes the pattern.
        area = area.getIntersection (image.getBounds());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // One shift serves all three channels, so the grain changes brightness rather than
                // hue. An amount of 4 gives shifts from -4 to just under 4.
                const auto noise = (random.nextFloat() - 0.5f) * 2.0f * amount;
                const auto colour = data.getPixelColour (x, y);
                const auto shift = [noise] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c + noise)); };
                // clang-format off
                data.setPixelColour (x, y, juce::Colour (shift (colour.getRed()), shift (colour.getGreen()),
                                                         shift (colour.getBlue()), colour.getAlpha()));
                // clang-format on
            }
        }
    }

    void addMottle (juce::Image& image, juce::Rectangle<int> area, float depth, float featureSize, juce::uint32 seed)
    {
        area = area.getIntersection (image.getBounds());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto u = (float) x / featureSize, v = (float) y / featureSize;
                // The weights add up to 1, so noise stays within -1 to 1 and the factor within its
                // promised range. The second layer is finer by 2.7 and has its own seed, so the
                // two do not line up.
                const auto noise = 0.65f * smoothNoise (u, v, seed) + 0.35f * smoothNoise (u * 2.7f, v * 2.7f, seed + 1);
                const auto colour = data.getPixelColour (x, y);
                data.setPixelColour (x, y, scaled (colour, 1.0f + depth * noise));
            }
        }
    }

    void cutOut (juce::Image& image, const juce::Path& holes)
    {
        juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics mg (mask);
            mg.setColour (juce::Colours::white);
            mg.fillPath (holes);
        }

        const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The cast below needs an ARGB image. Its pixels are premultiplied, so
                // multiplyAlpha scales colour and alpha together; a coverage of 64 passes 191, and
                // full coverage clears the pixel.
                const auto coverage = *maskData.getPixelPointer (x, y);
                if (coverage != 0)
                    reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->multiplyAlpha (255 - coverage);
            }
        }
    }

    juce::Colour scaled (juce::Colour colour, float factor)
    {
        // The limit keeps bright channels from wrapping round: 200 * 1.5 is 300 and becomes 255.
        const auto channel = [factor] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c * factor)); };
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
    }
}
