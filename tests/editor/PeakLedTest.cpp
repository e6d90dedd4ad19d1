/*
 * Checks which frame of a filmstrip the clip lamp draws for a slider value, the size of the
 * built-in strip, and what is drawn without a strip. The frame test swaps in a numbered strip, so
 * a drawing can be traced back to its frame index.
 */
#include "EditorTestSupport.h"
#include "FilmstripTestSupport.h"
#include "editor/PluginEditor.h"
#include "support/EditorInternals.h"

#include <gtest/gtest.h>

namespace
{
    class PeakLedTest : public ::testing::Test
    {
    protected:
        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor { processor };
        EditorInternals internals { editor };
    };
}

TEST_F (PeakLedTest, TheEditorsClipLedShowsTheLampOfItsClampedAndSnappedValue)
{
    auto& led = internals.clipLed;
    ASSERT_EQ (&led.getLookAndFeel(), &internals.ledLookAndFeel);
    internals.ledLookAndFeel.strip = makeNumberedStrip (64, 8);

    // The expected frames fit seven steps of 12 / 7 from -6 to 6, rounded up: -4.3 lies 0.99 steps
    // above -6 and gives frame 1, -4.2 lies 1.05 steps above and gives frame 2. Values outside the
    // range end on frame 0 or 7.
    const std::pair<double, int> cases[] {
        { -6.0, 0 },
        { -5.9, 1 },
        { -4.3, 1 },
        { -4.2, 2 },
        { -2.6, 2 },
        { -2.5, 3 },
        { -0.9, 3 },
        { -0.8, 4 },
        { 0.8, 4 },
        { 0.9, 5 },
        { 2.5, 5 },
        { 2.6, 6 },
        { 4.2, 6 },
        { 4.3, 7 },
        { 6.0, 7 },
        { -100.0, 0 },
        { -6.04, 0 },
        { 6.04, 7 },
        { 30.0, 7 },
    };

    for (const auto& [value, frame] : cases)
    {
        SCOPED_TRACE (value);
        led.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (drawSlider (internals.ledLookAndFeel, led, led.getLocalBounds()).index, frame);
    }
}

TEST_F (PeakLedTest, LoadsTheCompiledInStrip)
{
    const auto& strip = internals.ledLookAndFeel.strip;
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (strip.getWidth(), 64);
    EXPECT_EQ (strip.getHeight(), 512);
}

TEST_F (PeakLedTest, WithoutAStripWritesNoImageInBlack)
{
    brightmoss_PeakLED lookAndFeel;
    // Emptied after construction, so that drawing finds no valid strip.
    lookAndFeel.strip = {};

    RecordingGraphicsContext drawn;
    {
        juce::Graphics g (drawn);
        lookAndFeel.drawRotarySlider (g, 0, 0, 40, 40, 0.0f, 0.0f, 0.0f, internals.clipLed);
    }

    // From (0.65 * 40 / 2 + 1, 20) = (14, 20) to (28, 40).
    EXPECT_TRUE (drawn.images.empty());
    ASSERT_FALSE (drawn.glyphs.empty());
    EXPECT_EQ (drawn.glyphs, noImageGlyphs (juce::Colours::black, { 14, 20, 14, 20 }));
}
