/*
 * Pins where the editor puts its controls at three window sizes. One table holds the expected
 * rectangles, and expectLayout compares a column of it with the bounds the components report after
 * a resize. The table refers to controls by name and element() turns a name into a component, so
 * both must spell it alike. The last test works a few rectangles out again from centre points and
 * sizes, which ties the table's numbers to the scaling rule.
 */
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/ScaledPanel.h"
#include "support/EditorInternals.h"

#include <gtest/gtest.h>

namespace
{
    // A row holds one control at three sizes. Widths scale by 600/900 but heights by 1048/1573,
    // which is slightly less, so a 135-pixel square becomes 90 x 89 at the middle size: its height
    // of 89.94 is cut to 89.
    struct ExpectedBounds
    {
        const char* element;
        juce::Rectangle<int> at900, at600, at300;
    };

    // Bounds at 900 x 1573, 600 x 1048 and 300 x 524, in the order resized() places them.
    const ExpectedBounds expectedLayout[] {
        { "inputKnob", { 509, 82, 135, 135 }, { 339, 54, 90, 89 }, { 169, 27, 45, 44 } },
        { "colorKnob", { 708, 82, 135, 135 }, { 472, 54, 90, 89 }, { 236, 27, 45, 44 } },
        { "oversamplingButton", { 81, 110, 90, 90 }, { 54, 73, 60, 59 }, { 27, 36, 30, 29 } },
        { "autoGainButton", { 318, 110, 90, 90 }, { 212, 73, 60, 59 }, { 106, 36, 30, 29 } },
        { "saturationKnob", { 606, 680, 200, 200 }, { 404, 453, 133, 133 }, { 202, 226, 66, 66 } },
        { "intensityKnob", { 606, 967, 200, 200 }, { 404, 644, 133, 133 }, { 202, 322, 66, 66 } },
        { "outputKnob", { 606, 1250, 200, 200 }, { 404, 832, 133, 133 }, { 202, 416, 66, 66 } },
        { "infoButton", { 740, 1520, 40, 40 }, { 493, 1012, 26, 26 }, { 246, 506, 13, 13 } },
        { "logoButton", { 5, 1417, 150, 150 }, { 3, 944, 100, 99 }, { 1, 472, 50, 49 } },
        { "clipLed", { 810, 1440, 60, 60 }, { 540, 959, 40, 39 }, { 270, 479, 20, 19 } },
        { "tavrelButton", { -13, 1042, 57, 57 }, { -9, 694, 38, 37 }, { -4, 347, 19, 18 } },
        { "oskineButton", { 176, 996, 57, 57 }, { 117, 663, 38, 37 }, { 58, 331, 19, 18 } },
        { "mirelButton", { 230, 872, 57, 57 }, { 153, 581, 38, 37 }, { 76, 290, 19, 18 } },
        { "pellatraButton", { 446, 847, 57, 57 }, { 297, 564, 38, 37 }, { 148, 282, 19, 18 } },
        { "dervanButton", { 421, 677, 57, 57 }, { 281, 451, 38, 37 }, { 140, 225, 19, 18 } },
        { "oversamplingBox", { 15, 100, 250, 100 }, { 10, 66, 166, 66 }, { 5, 33, 83, 33 } },
    };

    juce::Component& element (EditorInternals& internals, const juce::String& name)
    {
        // Built on each call because it holds addresses inside the given editor. A control added
        // to expectedLayout needs an entry here too.
        const std::pair<const char*, juce::Component*> elements[] {
            { "inputKnob", &internals.inputKnob },
            { "colorKnob", &internals.colorKnob },
            { "oversamplingButton", &internals.oversamplingButton },
            { "autoGainButton", &internals.autoGainButton },
            { "saturationKnob", &internals.saturationKnob },
            { "intensityKnob", &internals.intensityKnob },
            { "outputKnob", &internals.outputKnob },
            { "infoButton", &internals.infoButton },
            { "logoButton", &internals.logoButton },
            { "clipLed", &internals.clipLed },
            { "tavrelButton", &internals.tavrelButton },
            { "oskineButton", &internals.oskineButton },
            { "mirelButton", &internals.mirelButton },
            { "pellatraButton", &internals.pellatraButton },
            { "dervanButton", &internals.dervanButton },
            { "oversamplingBox", &internals.oversamplingBox },
        };

        for (auto& [elementName, component] : elements)
            if (name == elementName)
                return *component;

        // A name without an entry stops the test with an exception instead of being skipped.
        throw std::logic_error ("no element " + name.toStdString());
    }

    struct WindowSize
    {
        int width, height;
        // A pointer to member that picks this size's column of ExpectedBounds, so one loop serves
        // the three sizes.
        juce::Rectangle<int> ExpectedBounds::*bounds;
    };

    const WindowSize designSize { 900, 1573, &ExpectedBounds::at900 };
    const WindowSize mediumSize { 600, 1048, &ExpectedBounds::at600 };
    const WindowSize minimumSize { 300, 524, &ExpectedBounds::at300 };

    void expectLayout (EditorInternals& internals, const WindowSize& size)
    {
        for (const auto& row : expectedLayout)
        {
            // The rows share one expectation line, so the trace is what tells which control
            // failed.
            SCOPED_TRACE (row.element);
            EXPECT_EQ (element (internals, row.element).getBounds(), row.*(size.bounds));
        }
    }

    class LayoutTest : public ::testing::TestWithParam<WindowSize>
    {
    protected:
        // Built in this order and destroyed in reverse, so the processor outlives the editor and
        // the editor outlives internals.
        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor { processor };
        EditorInternals internals { editor };
    };
}

TEST_P (LayoutTest, EveryElementSitsAtItsScaledDesignBounds)
{
    const auto size = GetParam();
    editor.setSize (size.width, size.height);
    expectLayout (internals, size);
}

INSTANTIATE_TEST_SUITE_P (Sizes, LayoutTest, ::testing::Values (designSize, mediumSize, minimumSize),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.width) + "x" + std::to_string (testInfo.param.height); });

// Runs without a parameter although the fixture has one, so it must not call GetParam().
TEST_F (LayoutTest, ResizingDownAndBackGivesTheBoundsOfAWindowOpenedAtEachSize)
{
    // Bounds derived from the previous ones would drift: 509 at full size is 169 at the smallest,
    // and three times 169 is 507.
    for (const auto& size : { designSize, minimumSize, mediumSize, designSize })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor.setSize (size.width, size.height);
        expectLayout (internals, size);
    }
}

TEST_F (LayoutTest, BoundsAreTheDesignPlacementsScaledAndTruncated)
{
    editor.setSize (600, 1048);
    const ScaledPanel panel { 600, 1048 };

    // The casts cut towards zero. At full size tavrelButton's left edge is 15 - 28.5 = -13.5,
    // which gives -13 where rounding down would give -14.
    auto truncated = [] (juce::Rectangle<float> area) {
        return juce::Rectangle<int> ((int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight());
    };

    // The first two numbers are the centre, not the corner: 600 * 577 / 900 - 45 = 339.67, the
    // table's 339.
    EXPECT_EQ (internals.inputKnob.getBounds(), truncated (panel.place ({ 577.0f, 150.0f, 135.0f, 135.0f })));
    EXPECT_EQ (internals.tavrelButton.getBounds(), truncated (panel.place ({ 15.0f, 1071.0f, 57.0f, 57.0f })));

    // The selector's unrounded bounds, by the scaling rule's order of operations.
    const auto selector = panel.place ({ 140.0f, 150.0f, 250.0f, 100.0f });
    EXPECT_FLOAT_EQ (selector.getWidth(), 600.0f / 900.0f * 250.0f);
    EXPECT_FLOAT_EQ (selector.getHeight(), 1048.0f / 1573.0f * 100.0f);
    EXPECT_FLOAT_EQ (selector.getX(), 600.0f * 140.0f / 900.0f - selector.getWidth() * 0.5f);
    EXPECT_FLOAT_EQ (selector.getY(), 1048.0f * 150.0f / 1573.0f - selector.getHeight() * 0.5f);
    // The left edge is 93.33 - 83.33, right at 10, so a float error just below it would be cut to
    // 9.
    EXPECT_EQ (internals.oversamplingBox.getBounds(), truncated (selector));
}
