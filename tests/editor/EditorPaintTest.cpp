/*
 * Checks what the editor paints, in two ways. Text, fonts and images are caught by a recording
 * graphics context and compared with text drawn through a second recorder, while the tube scene is
 * rendered into real images and compared pixel by pixel. The tests set sizes, stars and tube
 * levels directly, partly through EditorInternals, and then paint. This relies on the editor's
 * timer being stopped, since a tick computes the tube levels anew.
 */
#include "EditorTestSupport.h"
#include "RecordingGraphicsContext.h"
#include "editor/PanelLayout.h"
#include "editor/PluginEditor.h"
#include "editor/ScaledPanel.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    class EditorPaintTest : public ::testing::Test
    {
    protected:
        EditorPaintTest()
        {
            // Stopping the timer keeps a tick from overwriting the tube levels a test sets. The
            // delivery after it flushes what construction has posted, so that nothing left over
            // arrives in the middle of a test.
            editor.stopTimer();
            deliverPendingMessages();
        }

        RecordingGraphicsContext paintEditor()
        {
            RecordingGraphicsContext context;
            juce::Graphics g (context);
            editor.paint (g);
            return context;
        }

        // Sends the text through JUCE's own fitting, so the expected glyph positions come from the
        // same layout as the painted ones. It allows one line, and JUCE takes the final 0 as its
        // default limit for squeezing text, not as permission to squeeze without end.
        static std::vector<RecordingGraphicsContext::DrawnGlyph> expectedText (const juce::String& text, juce::Rectangle<int> area,
                                                                               juce::Font font, juce::Colour colour,
                                                                               juce::Justification justification)
        {
            RecordingGraphicsContext context;
            juce::Graphics g (context);
            g.setColour (colour);
            g.setFont (font);
            g.drawFittedText (text, area, justification, 1, 0.0f);
            return context.glyphs;
        }

        // The list needs at least one state per star, in the order of starButtons(): the iterator
        // advances with the stars and is not checked against the end.
        void setStars (std::initializer_list<bool> states)
        {
            auto stars = editor.starButtons();
            auto state = states.begin();

            for (auto* star : stars)
                star->setToggleState (*state++, juce::dontSendNotification);
        }

        // Declared before the editor so that the temporary folder is redirected before the editor
        // is built, and put back only after it is destroyed.
        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor { processor };
        EditorInternals internals { editor };
    };

    const juce::Colour quoteColour { 0xff303030 };

    // True when at least one channel is more than two units apart: 10 against 12 passes as equal,
    // 10 against 13 does not. The channels are bytes but are subtracted as int, so a negative
    // difference reaches abs intact.
    bool differsVisibly (juce::Colour a, juce::Colour b)
    {
        constexpr int tolerance = 2;
        return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
            || std::abs (a.getBlue() - b.getBlue()) > tolerance || std::abs (a.getAlpha() - b.getAlpha()) > tolerance;
    }
}

TEST_F (EditorPaintTest, TubeFrameFollowsTheLevelInWholeSteps)
{
    // Levels are cut down to whole frames, not rounded, and held to 0 to 15: 14.999 gives 14 and
    // 1000 gives 15. Infinities and NaN are listed because C++ leaves their conversion to int
    // undefined, so they have to be dealt with before it; NaN yields -1, which is no frame.
    const std::pair<float, int> cases[] {
        { 0.99f, 0 },
        { -94.0f, 0 },
        { -std::numeric_limits<float>::infinity(), 0 },
        { 1.0f, 1 },
        { 9.0f, 9 },
        { 14.999f, 14 },
        { 15.0f, 15 },
        { 1000.0f, 15 },
        { std::numeric_limits<float>::infinity(), 15 },
        { std::numeric_limits<float>::quiet_NaN(), -1 },
    };

    for (const auto& [level, frame] : cases)
        EXPECT_EQ (VelorinaAudioProcessorEditor::tubeFrameIndex (level), frame) << level;
}

TEST_F (EditorPaintTest, DrawsTheBackgroundThenTheVersionAtTheDesignSize)
{
    // At 900 x 1573 the scale is 1 both ways, so the numbers below can be read as design
    // coordinates.
    editor.setSize (900, 1573);
    const auto drawn = paintEditor();

    // Tubes and panel come as one picture of the whole window, drawn 1:1.
    ASSERT_EQ (drawn.images.size(), 1u);
    EXPECT_EQ (drawn.images[0].area, juce::Rectangle<float> (0, 0, 900, 1573));
    EXPECT_EQ (drawn.images[0].image.getBounds(), juce::Rectangle<int> (0, 0, 900, 1573));

    // The 100 x 100 box at (780, 1490) has its centre at (830, 1540), the same point the layout
    // entry must give on the next line.
    EXPECT_EQ (drawn.glyphs, expectedText ("1.0.4", { 780, 1490, 100, 100 }, juce::Font (36.0f), juce::Colours::black, juce::Justification::centred));
    EXPECT_EQ (ScaledPanel {}.place (PanelLayout::versionText).getCentre(), juce::Point<float> (830.0f, 1540.0f));
}

TEST_F (EditorPaintTest, TubesTakeTheirFrameFromTheLevelAndScaleWithTheWindow)
{
    editor.setSize (900, 1573);
    internals.tubeLevelLeft = 9.0f;
    internals.tubeLevelRight = 15.5f;
    auto tubes = internals.tubeLayers();

    EXPECT_EQ (tubes[0].frame, 9);
    // The areas are 272 x 476 around fixed centres. The left centre (280, 780) gives x = 280 - 136
    // = 144 and y = 780 - 238 = 542; the right centre (705, 470) gives 569 and 232.
    EXPECT_EQ (tubes[0].area, juce::Rectangle<float> (144, 542, 272, 476));
    EXPECT_EQ (tubes[1].frame, 15);
    EXPECT_EQ (tubes[1].area, juce::Rectangle<float> (569, 232, 272, 476));

    // Each tube is seen only through windows inside its own rectangle.
    for (const auto& tube : tubes)
    {
        EXPECT_FALSE (tube.windows.isEmpty());
        EXPECT_TRUE (tube.area.getSmallestIntegerContainer().contains (tube.windows.getBounds()));
    }

    editor.setSize (300, 524);
    internals.tubeLevelLeft = internals.tubeLevelRight = 0.0f;
    tubes = internals.tubeLayers();
    EXPECT_EQ (tubes[0].frame, 0);
    EXPECT_EQ (tubes[1].frame, 0);

    // Width and height scale separately, since 524 / 1573 is slightly less than a third. The left
    // tube becomes about 90.67 x 158.57, with its corner near (48, 180.55).
    const auto w = 300.0f / 900.0f * 272.0f, h = 524.0f / 1573.0f * 476.0f;
    const juce::Rectangle<float> left (300.0f * 280.0f / 900.0f - w * 0.5f, 524.0f * 780.0f / 1573.0f - h * 0.5f, w, h);
    // The tolerance leaves room for the editor doing the same float arithmetic in another order.
    EXPECT_NEAR (tubes[0].area.getX(), left.getX(), 1e-3);
    EXPECT_NEAR (tubes[0].area.getY(), left.getY(), 1e-3);
    EXPECT_NEAR (tubes[0].area.getWidth(), left.getWidth(), 1e-3);
    EXPECT_NEAR (tubes[0].area.getHeight(), left.getHeight(), 1e-3);
}

TEST_F (EditorPaintTest, ALevelThatIsNotANumberShowsNoTubeButStillPlacesIt)
{
    editor.setSize (900, 1573);
    internals.tubeLevelLeft = std::numeric_limits<float>::quiet_NaN();
    internals.tubeLevelRight = 3.0f;

    // The recording is dropped on purpose: the call only runs the painting code once with a tube
    // that has no frame to draw.
    paintEditor();
    const auto tubes = internals.tubeLayers();

    EXPECT_EQ (tubes[0].frame, -1);
    EXPECT_EQ (tubes[1].frame, 3);
    EXPECT_EQ (tubes[0].area.getCentreX(), 280.0f);
    EXPECT_EQ (tubes[0].area.getHeight(), 476.0f);
    EXPECT_EQ (tubes[1].area.getCentreX(), 705.0f);
}

TEST_F (EditorPaintTest, TheQuoteAppearsOnlyWithAllFiveStarsOn)
{
    editor.setSize (900, 1573);
    const auto version = expectedText ("1.0.4", { 780, 1490, 100, 100 }, juce::Font (36.0f), juce::Colours::black,
                                       juce::Justification::centred);

    // Covers the last, the first and a middle star being off, then all of them, so four stars out
    // of five must not be enough wherever the gap is.
    const std::initializer_list<bool> notAll[] {
        { true, true, true, true, false },
        { false, true, true, true, true },
        { true, true, false, true, true },
        { false, false, false, false, false },
    };

    for (const auto& states : notAll)
    {
        setStars (states);
        EXPECT_EQ (paintEditor().glyphs, version);
    }

    // Nothing lands where the quote would stand.
    const auto quoteArea = ScaledPanel {}.place (PanelLayout::quoteText);

    for (const auto& glyph : paintEditor().glyphs)
        EXPECT_FALSE (quoteArea.contains (glyph.position)) << glyph.position.toString();

    setStars ({ true, true, true, true, true });
    // The comparison depends on order: the version is drawn first, then the quote, then the
    // attribution.
    auto expected = version;

    for (const auto& glyph : expectedText ("\"DON`T PANIC\"", { 150, 1200, 400, 100 }, juce::Font (72.0f, juce::Font::bold),
                                           quoteColour, juce::Justification::centredLeft))
        expected.push_back (glyph);

    for (const auto& glyph : expectedText ("- Douglas Adams", { 150, 1250, 400, 100 }, juce::Font (36.0f, juce::Font::bold),
                                           quoteColour, juce::Justification::centredLeft))
        expected.push_back (glyph);

    EXPECT_EQ (paintEditor().glyphs, expected);
    EXPECT_EQ (quoteArea.getCentreY(), 1250.0f);
    EXPECT_EQ (ScaledPanel {}.place (PanelLayout::attributionText).getCentreY(), 1300.0f);

    // Turning one star off again must take both lines away, so the quote does not stay once it has
    // been shown.
    setStars ({ true, true, true, false, true });
    EXPECT_EQ (paintEditor().glyphs, version);
}

TEST_F (EditorPaintTest, FontHeightsFollowTheWindowWidth)
{
    editor.setSize (300, 524);
    setStars ({ true, true, true, true, true });

    // Only repeats in a row are merged. Setting the same font twice counts once, but going back to
    // an earlier font would add another entry and fail the comparison.
    std::vector<std::pair<float, int>> heights;

    for (const auto& font : paintEditor().fontsSet)
        if (heights.empty() || heights.back() != std::pair<float, int> (font.getHeight(), font.getStyleFlags()))
            heights.emplace_back (font.getHeight(), font.getStyleFlags());

    // 300 / 900 is exactly a third, so 36 becomes 12 and 72 becomes 24. Scaling by height would
    // give about 11.99 instead of 12, and the exact comparison would tell.
    const std::vector<std::pair<float, int>> expected { { 12.0f, juce::Font::plain }, { 24.0f, juce::Font::bold }, { 12.0f, juce::Font::bold } };
    EXPECT_EQ (heights, expected);
}

TEST_F (EditorPaintTest, ChoosingEightTimesShowsItsFaceInWhiteAndTellsTheProcessor)
{
    internals.oversamplingBox.setSelectedId (3);   // as the pop-up list does
    // The selection above notifies asynchronously by default, so its listeners run only when the
    // messages are delivered.
    deliverPendingMessages();
    EXPECT_EQ (processor.parameters.getRawParameterValue (ParameterIDs::oversampling)->load(), 3.0f);

    paintEditor();

    EXPECT_EQ (processor.getOversamplingChoice(), 3.0f);
    EXPECT_TRUE (internals.oversamplingButton.getToggleState());
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // their pixels look alike.
    EXPECT_EQ (internals.oversamplingButton.getNormalImage(), internals.x8Image);
    EXPECT_EQ (internals.oversamplingButton.getOverImage(), internals.x8Image);
    EXPECT_EQ (internals.oversamplingButton.getDownImage(), internals.x8Image);

    // With nothing selected the processor gets 0 and the face stays.
    internals.oversamplingBox.setSelectedId (0, juce::dontSendNotification);
    paintEditor();
    // The box was changed silently, so it is painting that passes the current selection to the
    // processor.
    EXPECT_EQ (processor.getOversamplingChoice(), 0.0f);
    EXPECT_EQ (internals.oversamplingButton.getDownImage(), internals.x8Image);
}

TEST_F (EditorPaintTest, EveryChoiceHasItsFace)
{
    const std::pair<int, const juce::Image*> faces[] { { 1, &internals.offImage }, { 2, &internals.x4Image }, { 3, &internals.x8Image }, { 4, &internals.x16Image } };

    // The face changes with the choice; painting leaves it alone.
    for (const auto& [id, face] : faces)
    {
        // Synchronous notification runs the listeners before the call returns, so no messages need
        // delivering here.
        internals.oversamplingBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (internals.oversamplingButton.getDownImage(), *face) << id;
        EXPECT_EQ (processor.getOversamplingChoice(), (float) id);
    }

    // The loop ended on id 4. This silent change to 2 followed by a paint must leave the face of 4
    // in place, which shows that the face depends on the notification.
    internals.oversamplingBox.setSelectedId (2, juce::dontSendNotification);
    paintEditor();
    EXPECT_EQ (internals.oversamplingButton.getDownImage(), internals.x16Image);
}

TEST_F (EditorPaintTest, TubesShowThroughTheWindowsAndNowhereElse)
{
    editor.setSize (900, 1573);

    // Renders the editor with its child components at scale 1, so pixel positions equal editor
    // coordinates. Both tubes get the same level, and the two snapshots can differ only where a
    // tube shows through.
    auto snapshotWithTubeFrames = [this] (float level) {
        internals.tubeLevelLeft = internals.tubeLevelRight = level;
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    };

    const auto dim = snapshotWithTubeFrames (0.0f);
    const auto bright = snapshotWithTubeFrames (15.0f);

    // Window centres of each cluster show the tube behind them.
    for (auto [x, y] : { std::pair { 674, 392 }, std::pair { 341, 713 } })
    {
        SCOPED_TRACE (juce::String (x) + ", " + juce::String (y));
        EXPECT_EQ (dim.getPixelAt (x, y).getAlpha(), 255);
        EXPECT_NE (dim.getPixelAt (x, y), bright.getPixelAt (x, y));
    }

    // Opaque panel inside the tubes' rectangles hides them; the transparent top rows show what lies behind.
    for (auto [x, y] : { std::pair { 160, 560 }, std::pair { 400, 800 }, std::pair { 600, 250 }, std::pair { 820, 690 } })
        EXPECT_EQ (dim.getPixelAt (x, y), bright.getPixelAt (x, y)) << x << ", " << y;

    EXPECT_EQ (dim.getPixelAt (450, 1).getAlpha(), 0);
}

TEST_F (EditorPaintTest, WhereTheTubesLieTheSceneIsTheWholeTubesWithThePanelOverThem)
{
    for (auto [width, height] : { std::pair { 900, 1573 }, std::pair { 600, 1048 }, std::pair { 300, 524 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor.setSize (width, height);
        internals.tubeLevelLeft = 12.0f;
        internals.tubeLevelRight = 4.0f;

        // A cleared software image keeps the platform's default image type out of the comparison.
        // The inner scope ends the drawing before the pixels are read.
        juce::Image painted (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (painted);
            editor.paint (g);
        }

        // The same scene composed here, each tube drawn whole into its rectangle. The renderer's
        // stepping through the scaled image starts where each clipped span starts, which can move
        // a pixel's value by a unit or two.
        const auto w = (float) width, h = (float) height;
        // Works out the rectangle from the design numbers instead of asking the editor, so that a
        // misplaced tube shows up as differing pixels. At width 600 the left tube is about 181.3
        // wide around x = 186.7.
        auto tubeArea = [w, h] (float cx, float cy) {
            const auto tw = w / 900.0f * 272.0f, th = h / 1573.0f * 476.0f;
            return juce::Rectangle<float> (w * cx / 900.0f - tw * 0.5f, h * cy / 1573.0f - th * 0.5f, tw, th);
        };
        const auto leftArea = tubeArea (280.0f, 780.0f), rightArea = tubeArea (705.0f, 470.0f);

        juce::Image expected (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (expected);
            // Frames 12 and 4 match the levels 12.0 and 4.0 set above. The panel has to come last,
            // because it covers the tubes except where it is see-through.
            g.drawImage (internals.tubeFrames[12], leftArea, juce::RectanglePlacement::stretchToFit);
            g.drawImage (internals.tubeFrames[4], rightArea, juce::RectanglePlacement::stretchToFit);
            g.drawImage (internals.panelImage, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
        }

        for (const auto& area : { leftArea, rightArea })
        {
            // Rounded outwards, so edge pixels that a tube covers only in part are compared too.
            const auto pixels = area.getSmallestIntegerContainer();
            // Counted rather than asserted one by one: at full size an area holds 272 x 476 =
            // 129472 pixels, and one total per area keeps a failure readable.
            int differing = 0;

            for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                    differing += differsVisibly (painted.getPixelAt (x, y), expected.getPixelAt (x, y)) ? 1 : 0;

            EXPECT_EQ (differing, 0) << "in " << pixels.toString();
        }
    }
}
