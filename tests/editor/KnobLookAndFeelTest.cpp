/*
 * Checks which frame of a filmstrip the look-and-feel draws for a slider's value, and where it
 * draws it. The numbered strips come from makeNumberedStrip(), whose frames carry their index as
 * red level; drawSlider() records the drawing and reads the index back, or gives -1 when it did
 * not record exactly one image. The fixture builds a new look-and-feel for each test, so replacing
 * its strip affects that test alone.
 */
#include "FilmstripTestSupport.h"
#include "editor/Velorina_Knob.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double step = 0.1f;   // the knobs' steps are the single-precision 0.1

    struct FrameCase
    {
        double minimum, maximum, interval, value;
        int expectedFrame;
    };

    class KnobLookAndFeelTest : public ::testing::Test
    {
    protected:
        Velorina_Knob lookAndFeel;
        juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    };
}

TEST_F (KnobLookAndFeelTest, ChoosesTheFrameByTheValuesLinearPositionRoundedUp)
{
    lookAndFeel.strip = makeNumberedStrip (90, 100);

    // 1.1 lies 0.1 / 9, about 1.1 percent, along its range and rounds up to frame 2, where
    // rounding to nearest would give 1. The top of a range stays on the last frame, 99.
    const FrameCase cases[] {
        { -12.0, 12.0, step, -12.0, 0 },
        { -12.0, 12.0, step, -11.9, 1 },
        { -12.0, 12.0, step, 0.0, 50 },
        { -12.0, 12.0, step, 12.0, 99 },
        { 1.0, 10.0, step, 5.5, 50 },
        { 1.0, 10.0, step, 1.1, 2 },
        { 0.0, 100.0, 1.0, 1.0, 1 },
        { 0.0, 100.0, 1.0, 100.0, 99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " at " + juce::String (c.value));
        // The range comes first, since setValue() limits the value to the range in force.
        slider.setRange (c.minimum, c.maximum, c.interval);
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (drawSlider (lookAndFeel, slider, { 0, 0, 90, 90 }).index, c.expectedFrame);
    }
}

TEST_F (KnobLookAndFeelTest, IgnoresTheSlidersSkew)
{
    lookAndFeel.strip = makeNumberedStrip (90, 100);
    slider.setRange (0.0, 100.0, 1.0);
    // With this skew JUCE's own proportion for 50 would be 0.5 ^ 0.3, about 0.81, and the frame
    // would lie above 80.
    slider.setSkewFactor (0.3);
    slider.setValue (50.0, juce::dontSendNotification);
    EXPECT_EQ (drawSlider (lookAndFeel, slider, { 0, 0, 90, 90 }).index, 50);
}

TEST_F (KnobLookAndFeelTest, CutsAStripOfAnotherLengthIntoItsOwnFrameCount)
{
    lookAndFeel.strip = makeNumberedStrip (90, 50);
    slider.setRange (-12.0, 12.0, step);

    slider.setValue (12.0, juce::dontSendNotification);
    EXPECT_EQ (drawSlider (lookAndFeel, slider, { 0, 0, 90, 90 }).index, 49);

    slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (drawSlider (lookAndFeel, slider, { 0, 0, 90, 90 }).index, 25);
}

TEST_F (KnobLookAndFeelTest, DrawsTheLargestSquareOnePixelLeftOfCentre)
{
    lookAndFeel.strip = makeNumberedStrip (90, 100);
    slider.setRange (0.0, 1.0);

    // In the last case the side is 60, so y = 5 + 50 - 30 = 25 and x = 5 + 30 - 30 - 1 = 4.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<float>> cases[] {
        { { 0, 0, 200, 200 }, { -1.0f, 0.0f, 200.0f, 200.0f } },
        { { 10, 20, 45, 44 }, { 9.0f, 20.0f, 44.0f, 44.0f } },   // 10 + 22.5 - 22 - 1 = 9.5 -> 9
        { { 0, 0, 90, 89 }, { 0.0f, 0.0f, 88.0f, 88.0f } },      // radius 44.5, side 2 * 44
        { { 5, 5, 60, 100 }, { 4.0f, 25.0f, 60.0f, 60.0f } },
    };

    for (const auto& [area, expected] : cases)
    {
        SCOPED_TRACE (area.toString());
        const auto drawn = drawSlider (lookAndFeel, slider, area).area;
        EXPECT_NEAR (drawn.getX(), expected.getX(), 1e-3);
        EXPECT_NEAR (drawn.getY(), expected.getY(), 1e-3);
        EXPECT_NEAR (drawn.getWidth(), expected.getWidth(), 1e-3);
        EXPECT_NEAR (drawn.getHeight(), expected.getHeight(), 1e-3);
    }
}

TEST_F (KnobLookAndFeelTest, LoadsTheCompiledInStrip)
{
    ASSERT_TRUE (lookAndFeel.strip.isValid());
    EXPECT_EQ (lookAndFeel.strip.getWidth(), 90);
    EXPECT_EQ (lookAndFeel.strip.getHeight(), 9000);
}

TEST_F (KnobLookAndFeelTest, WithoutAStripWritesNoImageInWhiteAtTheRightOfTheArea)
{
    lookAndFeel.strip = {};

    RecordingGraphicsContext drawn;
    {
        juce::Graphics g (drawn);
        lookAndFeel.drawRotarySlider (g, 7, 9, 100, 60, 0.0f, 0.0f, 0.0f, slider);
    }

    // From (0.65 * 100 / 2 + 1, 30) = (33.5, 30) to (68.5, 60), not shifted by the area's origin.
    EXPECT_TRUE (drawn.images.empty());
    // Without glyphs here, two empty lists could compare equal below.
    ASSERT_FALSE (drawn.glyphs.empty());
    // The integers enclose the fractional area: 33.5 to 68.5 becomes 33 to 69, a width of 36.
    EXPECT_EQ (drawn.glyphs, noImageGlyphs (juce::Colours::white, { 33, 30, 36, 30 }));
}
