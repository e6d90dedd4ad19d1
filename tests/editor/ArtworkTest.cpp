/*
 * Decodes the embedded pictures and measures their pixels: sizes, transparency, mean colours and
 * the geometry of hexagons, lamps and knob pointers. Each test loads what it needs through
 * Artwork::load and reads it with the small helpers at the top, so the tests do not depend on one
 * another. The window table describes the holes in the panel and is used to check both that they
 * are open and that the rest is opaque. The knob and LED strips are treated as square frames
 * stacked downwards, so row y of a frame is found at frame * frameSize + y.
 */
#include "editor/Artwork.h"

#include <gtest/gtest.h>

// The compiled-in pictures, decoded the way the plug-in decodes them.
namespace
{
    struct MeanColour
    {
        double red = 0.0, green = 0.0, blue = 0.0;
        // The Rec. 709 weights add up to 1, so the result stays on the 0 to 255 scale of the
        // channels: a grey of 100 gives 100. They are applied to the colour values as stored.
        double luminance() const { return 0.2126 * red + 0.7152 * green + 0.0722 * blue; }
    };

    // Averages over the area, whose right and bottom edges are exclusive. The area must lie inside
    // the image and must not be empty, or the reads leave the bitmap or the division is by zero.
    // Alpha plays no part in the average.
    MeanColour meanColour (const juce::Image& image, juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        MeanColour mean;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                mean.red += c.getRed();
                mean.green += c.getGreen();
                mean.blue += c.getBlue();
            }
        }
        const auto count = (double) area.getWidth() * area.getHeight();
        return { mean.red / count, mean.green / count, mean.blue / count };
    }

    // getPixelAt returns transparent black outside the image, so a mistyped coordinate beyond the
    // edge reads as 0 and can satisfy a check for transparency.
    int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

    juce::Image tubeFrame (int index) { return Artwork::load (Artwork::tubeFrame (index)); }

    // The panel's windows: centre and bounding width and height.
    struct Window
    {
        int centreX, centreY, width, height;
    };
    // In pixels of the 900 x 1573 panel. The width is about 2 / sqrt (3) = 1.155 times the height,
    // as in a regular hexagon with its points at left and right; 133 x 116, for example, gives
    // 1.147.
    const Window windows[] {
        // clang-format off
        { 781, 345, 51, 45 }, { 674, 392, 133, 116 }, { 792, 440, 78, 69 }, { 709, 487, 52, 46 },
        { 638, 511, 78, 69 }, { 780, 523, 78, 69 }, { 709, 594, 106, 93 }, { 620, 606, 52, 45 },
        { 211, 689, 106, 93 }, { 341, 713, 140, 123 }, { 246, 819, 106, 92 }, { 342, 867, 79, 69 },
        { 187, 915, 78, 69 }, { 318, 962, 107, 93 }
        // clang-format on
    };

    // Rounds outwards to whole pixels. The first window, 51 x 45 around (781, 345), spans 755.5 to
    // 806.5 by 322.5 to 367.5, so its box runs from 755 to 807 and from 322 to 368.
    juce::Rectangle<int> boundingBox (const Window& w)
    {
        return juce::Rectangle<float> ((float) w.width, (float) w.height)
            .withCentre ({ (float) w.centreX, (float) w.centreY })
            .getSmallestIntegerContainer();
    }
}

TEST (Artwork, EveryImageDecodesAtItsSize)
{
    struct Case
    {
        const char* name;
        Artwork::Resource resource;
        int width, height;
    };
    std::vector<Case> cases {
        // clang-format off
        { "panel", Artwork::panel(), 900, 1573 }, { "logo", Artwork::logo(), 100, 100 },
        { "off", Artwork::off(), 200, 200 },      { "on", Artwork::on(), 200, 200 },
        { "hexagon", Artwork::hexagon(), 200, 200 }, { "info", Artwork::info(), 100, 100 },
        { "x4", Artwork::x4(), 200, 200 },        { "x8", Artwork::x8(), 200, 200 },
        { "x16", Artwork::x16(), 200, 200 },      { "knob strip", Artwork::knobStrip(), 90, 9000 },
        { "LED strip", Artwork::ledStrip(), 64, 512 }
        // clang-format on
    };
    // Tube frames are half the panel's size: 900 / 2 = 450, and 1573 / 2 = 786.5 rounded up to
    // 787.
    for (int index = 0; index < Artwork::numTubeFrames; ++index)
        cases.push_back ({ "tube frame", Artwork::tubeFrame (index), 450, 787 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = Artwork::load (c.resource);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }

    const auto knobStrip = Artwork::load (Artwork::knobStrip());
    const auto ledStrip = Artwork::load (Artwork::ledStrip());
    // Square frames make the height a multiple of the width: 9000 / 90 = 100 knob positions and
    // 512 / 64 = 8 lamp colours. Other tests find a frame by that same rule, so a change of strip
    // size has to keep it.
    EXPECT_EQ (knobStrip.getHeight() / knobStrip.getWidth(), 100);
    EXPECT_EQ (ledStrip.getHeight() / ledStrip.getWidth(), 8);
}

TEST (Artwork, HexagonIsSixteenBitRgba)
{
    // PNG header: 8-byte signature, IHDR length and type, width, height, then bit depth and colour type.
    const auto resource = Artwork::hexagon();
    // Guards the reads of bytes 24 and 25 below.
    ASSERT_GT (resource.size, 26);
    const auto* bytes = static_cast<const juce::uint8*> (resource.data);
    // The fields before it take 8 + 4 + 4 + 4 + 4 = 24 bytes, so the bit depth is byte 24 and the
    // colour type byte 25, where 6 means RGB with alpha.
    EXPECT_EQ (bytes[24], 16);
    EXPECT_EQ (bytes[25], 6);

    // Opaque white, flat top and bottom, pointed corners touching the sides.
    const auto image = Artwork::load (resource);
    // A regular hexagon 200 wide is 173.2 high, which puts the edges at 13.4 and 186.6, rounded to
    // 13 and 187. The probes sit 2 pixels to either side of them, in rows 15 and 11 and rows 185
    // and 189, to stay clear of the smoothed edge.
    const auto height = 200.0 * std::sqrt (3.0) * 0.5;
    const auto top = juce::roundToInt (100.0 - height * 0.5), bottom = juce::roundToInt (100.0 + height * 0.5);
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colours::white);
    EXPECT_EQ (alphaAt (image, 100, top + 2), 255);
    EXPECT_EQ (alphaAt (image, 100, top - 2), 0);
    EXPECT_EQ (alphaAt (image, 100, bottom - 2), 255);
    EXPECT_EQ (alphaAt (image, 100, bottom + 2), 0);
    EXPECT_EQ (alphaAt (image, 2, 100), 255);
    EXPECT_EQ (alphaAt (image, 197, 100), 255);
    // These two points lie within the bounding box but beyond the slanted sides, so a filled
    // rectangle would fail here.
    EXPECT_EQ (alphaAt (image, 2, top + 2), 0);
    EXPECT_EQ (alphaAt (image, 197, bottom - 2), 0);
}

TEST (Artwork, TubeFramesAreFullyOpaque)
{
    for (int index = 0; index < Artwork::numTubeFrames; ++index)
    {
        SCOPED_TRACE (index);
        const auto frame = tubeFrame (index);
        const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);
        // Counting first gives one failure per frame with the number of bad pixels, rather than a
        // failure for each pixel.
        int seeThrough = 0;
        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                seeThrough += data.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0);
    }
}

TEST (Artwork, TubeFramesFollowTheGlowSequence)
{
    // One mean per frame over the whole picture, in frame order, so the comparisons below can
    // index it by frame number.
    std::vector<MeanColour> means;
    for (int index = 0; index < Artwork::numTubeFrames; ++index)
    {
        const auto frame = tubeFrame (index);
        means.push_back (meanColour (frame, frame.getBounds()));
    }

    // Frame 6 is the dimmest of all.
    for (int index = 0; index < Artwork::numTubeFrames; ++index)
    {
        if (index != 6)
        {
            EXPECT_LT (means[6].luminance(), means[(size_t) index].luminance()) << "frame " << index;
        }
    }

    // Orange turning red: the green share falls from frame 0 to frame 6 and stays low.
    for (int index = 1; index <= 6; ++index)
        EXPECT_LT (means[(size_t) index].green / means[(size_t) index].red,
                   means[(size_t) index - 1].green / means[(size_t) index - 1].red)
            << "frame " << index;
    // From frame 7 on the green share need not keep falling; it just has to stay below 70 % of its
    // value in frame 0.
    for (int index = 7; index < Artwork::numTubeFrames; ++index)
        EXPECT_LT (means[(size_t) index].green / means[(size_t) index].red, means[0].green / means[0].red * 0.7) << "frame " << index;

    // Red and ever brighter from frame 7 to frame 15.
    for (int index = 8; index < Artwork::numTubeFrames; ++index)
        EXPECT_GT (means[(size_t) index].red, means[(size_t) index - 1].red) << "frame " << index;
    // The comparisons above are relative, so these two fix the absolute brightness at both ends of
    // the rise. Index 15 needs at least sixteen frames.
    EXPECT_NEAR (means[7].red, 96.0, 6.0);
    EXPECT_NEAR (means[15].red, 139.0, 6.0);
}

TEST (Artwork, PanelIsTransparentOnlyInTheTopRowsAndTheWindows)
{
    const auto panel = Artwork::load (Artwork::panel());
    ASSERT_TRUE (panel.hasAlphaChannel());

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < panel.getWidth(); x += 1)
            ASSERT_EQ (alphaAt (panel, x, y), 0) << x << ", " << y;

    // The box is widened by a pixel on each side to take in the smoothed edge. A point in a box's
    // corner also counts as inside although the panel is opaque there, which is why the corners
    // get their own check below.
    const auto inAnyWindowBox = [] (int x, int y) {
        for (const auto& w : windows)
            if (boundingBox (w).expanded (1).contains (x, y))
                return true;
        return false;
    };

    for (const auto& w : windows)
    {
        SCOPED_TRACE (juce::String (w.centreX) + ", " + juce::String (w.centreY));
        const auto box = boundingBox (w);
        // Distances in pixels from the box edge, leaving a band between the two sets of probes for
        // rounding and smoothing.
        constexpr int outside = 2, inside = 3;

        // See-through in the middle and close to the pointed corners and the flat edges...
        EXPECT_EQ (alphaAt (panel, w.centreX, w.centreY), 0);
        // Goes 2 pixels further in than the probes at the flat edges, because the hexagon narrows
        // to a point here. Since getRight() is exclusive, getRight() - 6 mirrors getX() + 5 on the
        // other side.
        EXPECT_EQ (alphaAt (panel, box.getX() + inside + 2, w.centreY), 0);
        EXPECT_EQ (alphaAt (panel, box.getRight() - inside - 3, w.centreY), 0);
        EXPECT_EQ (alphaAt (panel, w.centreX, box.getY() + inside), 0);
        EXPECT_EQ (alphaAt (panel, w.centreX, box.getBottom() - inside - 1), 0);

        // ...opaque in the box's corners, which a hexagon leaves out...
        EXPECT_EQ (alphaAt (panel, box.getX() + inside, box.getY() + inside), 255);
        EXPECT_EQ (alphaAt (panel, box.getRight() - inside, box.getBottom() - inside), 255);

        // ...and just outside the box all round, where no neighbouring window reaches.
        for (const auto& point : { juce::Point<int> (box.getX() - outside, w.centreY), juce::Point<int> (box.getRight() + outside, w.centreY),
                                   juce::Point<int> (w.centreX, box.getY() - outside), juce::Point<int> (w.centreX, box.getBottom() + outside),
                                   juce::Point<int> (box.getX() - outside, box.getY() - outside),
                                   juce::Point<int> (box.getRight() + outside, box.getBottom() + outside) })
        {
            // Windows stand close enough for a probe to land in a neighbour's box. The top left
            // probe of the window at (709, 594) is (654, 545), inside the box of the one at (638,
            // 511).
            if (! inAnyWindowBox (point.x, point.y))
            {
                EXPECT_EQ (alphaAt (panel, point.x, point.y), 255) << point.toString();
            }
        }
    }

    // Samples every fifth pixel in both directions from row 3 down, below the transparent top
    // rows. Failures carry a running number, so the last one shows how many samples were
    // see-through.
    constexpr int gridStep = 5;
    int seeThrough = 0;
    for (int y = 3; y < panel.getHeight(); y += gridStep)
        for (int x = 0; x < panel.getWidth(); x += gridStep)
            if (! inAnyWindowBox (x, y) && alphaAt (panel, x, y) != 255)
                ADD_FAILURE() << "see-through at " << x << ", " << y << " (" << ++seeThrough << ")";
}

TEST (Artwork, LedLampColoursRunFromGreenToRed)
{
    const auto strip = Artwork::load (Artwork::ledStrip());
    const auto frameSize = strip.getWidth();
    // Mean of the 3 x 3 pixels in the middle of a frame, which evens out single-pixel variation.
    // With 64-pixel frames the centre of frame 3 is at x = 32, y = 3 * 64 + 32 = 224.
    const auto lampCentre = [&] (int frame) {
        const auto c = juce::Point<int> (frameSize / 2, frame * frameSize + frameSize / 2);
        return meanColour (strip, juce::Rectangle<int> (3, 3).withCentre (c));
    };

    struct Case
    {
        int frame;
        double red, green, blue;
    };
    // Fixes the first, fourth and last lamp: green, yellow and red. The steps between them are
    // compared below, where neighbouring lamps must differ by more than 10.
    for (const auto& c : { Case { 0, 103, 193, 62 }, Case { 3, 193, 186, 62 }, Case { 7, 193, 62, 62 } })
    {
        SCOPED_TRACE (c.frame);
        const auto lamp = lampCentre (c.frame);
        constexpr double tolerance = 10.0;
        EXPECT_NEAR (lamp.red, c.red, tolerance);
        EXPECT_NEAR (lamp.green, c.green, tolerance);
        EXPECT_NEAR (lamp.blue, c.blue, tolerance);
    }

    // Between them the colour moves steadily: red rises to yellow, then green falls to red.
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_GT (lampCentre (frame).red, lampCentre (frame - 1).red + 10.0) << frame;
    // Starts from the yellow of frame 3: green goes from about 186 to about 62 in four steps, each
    // a drop of more than 10.
    for (int frame = 4; frame <= 7; ++frame)
        EXPECT_LT (lampCentre (frame).green, lampCentre (frame - 1).green - 10.0) << frame;

    // Outside the lamp and its shadow the frame is clear.
    for (int frame = 0; frame < strip.getHeight() / frameSize; ++frame)
        EXPECT_EQ (alphaAt (strip, 1, frame * frameSize + 1), 0) << frame;
}

TEST (Artwork, KnobPointerTurnsClockwiseThroughStraightUp)
{
    const auto strip = Artwork::load (Artwork::knobStrip());
    const auto frameSize = strip.getWidth();

    // The pointer is the only black on the cap: its pixels' centroid gives its direction.
    const auto pointerDegrees = [&] (int frame) {
        const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readOnly);
        const auto centre = frameSize * 0.5;
        double sumX = 0.0, sumY = 0.0;
        for (int y = 0; y < frameSize; ++y)
        {
            for (int x = 0; x < frameSize; ++x)
            {
                const auto c = data.getPixelColour (x, frame * frameSize + y);
                // Takes fully opaque, nearly black pixels, so smoothed edges and translucent
                // shading do not pull the centroid aside.
                if (c.getAlpha() == 255 && juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 40)
                {
                    // The extra 0.5 measures from the middle of the pixel. Without it the offsets
                    // would not be symmetric about the frame's centre at 45, and the angle would
                    // lean to one side.
                    sumX += x + 0.5 - centre;
                    sumY += y + 0.5 - centre;
                }
            }
        }
        // Image y grows downwards, hence the minus sign. The sums need no division by the pixel
        // count, as scaling both leaves the angle unchanged: a pointer to the right has sumX > 0
        // and sumY = 0, which gives 90. With no black pixel found the result is 180, which matches
        // no row below.
        return juce::radiansToDegrees (std::atan2 (sumX, -sumY));   // 0 = up, positive = clockwise
    };

    struct Case
    {
        int frame;
        double degrees;
    };
    // 100 frames cover 280 degrees in 99 steps of about 2.83. Frame 49 is at -140 + 49 * 2.83 =
    // -1.41 and frame 50 at +1.41, so no frame points exactly straight up.
    for (const auto& c : { Case { 0, -140.0 }, Case { 49, -1.41 }, Case { 50, 1.41 }, Case { 99, 140.0 } })
        EXPECT_NEAR (pointerDegrees (c.frame), c.degrees, 2.0) << "frame " << c.frame;

    // The 2 degree tolerance above would accept either sign for these two frames, so the side of
    // the vertical is checked separately.
    EXPECT_LT (pointerDegrees (49), 0.0);
    EXPECT_GT (pointerDegrees (50), 0.0);

    // Opposite corners clear and the middle opaque in each frame, which a strip cut at the wrong
    // height would not satisfy.
    for (int frame = 0; frame < strip.getHeight() / frameSize; ++frame)
    {
        const auto top = frame * frameSize;
        EXPECT_EQ (alphaAt (strip, 0, top), 0) << frame;
        EXPECT_EQ (alphaAt (strip, frameSize - 1, top + frameSize - 1), 0) << frame;
        EXPECT_EQ (alphaAt (strip, frameSize / 2, top + frameSize / 2), 255) << frame;
    }
}

TEST (Artwork, GlyphsAreOneColourOnTransparent)
{
    struct Case
    {
        const char* name;
        Artwork::Resource resource;
        juce::Colour ink;
    };
    const Case cases[] {
        // clang-format off
        { "off", Artwork::off(), juce::Colour (207, 217, 218) }, { "on", Artwork::on(), juce::Colour (207, 217, 218) },
        { "x4", Artwork::x4(), juce::Colours::white }, { "x8", Artwork::x8(), juce::Colours::white },
        { "x16", Artwork::x16(), juce::Colours::white }, { "info", Artwork::info(), juce::Colours::black },
        { "logo", Artwork::logo(), juce::Colours::white }
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = Artwork::load (c.resource);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int solid = 0, offColour = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = data.getPixelColour (x, y);
                // Partly transparent edge pixels are left out, since their stored colour can be
                // rounded away from the ink.
                if (pixel.getAlpha() == 255)
                {
                    ++solid;
                    // Adds up the differences of the three channels and allows 3 in total, such as
                    // one step in each.
                    offColour += std::abs (pixel.getRed() - c.ink.getRed()) + std::abs (pixel.getGreen() - c.ink.getGreen())
                                + std::abs (pixel.getBlue() - c.ink.getBlue())
                            > 3
                        ? 1
                        : 0;
                }
            }
        }

        const auto area = image.getWidth() * image.getHeight();
        // For a 200 x 200 glyph this means between 800 and 20000 solid pixels, for a 100 x 100 one
        // between 200 and 5000. An empty picture fails the lower bound and a filled square the
        // upper one.
        EXPECT_GT (solid, area / 50);   // enough ink to read when shrunk
        EXPECT_LT (solid, area / 2);
        EXPECT_EQ (offColour, 0);
        EXPECT_EQ (alphaAt (image, 0, 0), 0);
        EXPECT_EQ (alphaAt (image, image.getWidth() - 1, image.getHeight() - 1), 0);
    }
}
