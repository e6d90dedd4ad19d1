#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "support/EditorInternals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// The editor's kept background against the originals drawn scaled, as the editor drew them on every
// paint before it kept a picture: the same pixels at every size, after every change of frame, and
// through any cut a partial repaint makes.
namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

    class PanelSceneTest : public ::testing::Test
    {
    protected:
        PanelSceneTest()
        {
            editor.stopTimer();
        }

        PanelScene::Tubes tubesAt (float leftLevel, float rightLevel)
        {
            internals.tubeLevelLeft = leftLevel;
            internals.tubeLevelRight = rightLevel;
            return internals.tubeLayers();
        }

        juce::Image blankImage (float scale) const
        {
            return { juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                     juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType() };
        }

        juce::Image drawnFromTheOriginals (const PanelScene::Tubes& tubes, float scale) const
        {
            auto image = blankImage (scale);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));

            for (const auto& tube : tubes)
            {
                if (tube.frame < 0)
                    continue;

                const juce::Graphics::ScopedSaveState clipped (g);
                g.reduceClipRegion (tube.windows);
                g.drawImage (internals.tubeFrames[(size_t) tube.frame], tube.area, juce::RectanglePlacement::stretchToFit);
            }

            g.drawImage (internals.panelImage, editor.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
            return image;
        }

        juce::Image drawnByTheScene (PanelScene& scene, const PanelScene::Tubes& tubes, float scale,
                                     juce::Rectangle<int> cut = {}) const
        {
            auto image = blankImage (scale);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));

            if (! cut.isEmpty())
                g.reduceClipRegion (cut);

            scene.draw (g, editor.getWidth(), editor.getHeight(), tubes);
            return image;
        }

        // Pixels whose stored bytes differ anywhere in the area (premultiplied, so even a fully
        // transparent pixel must match).
        static int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
        {
            const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
            area = area.getIntersection (a.getBounds());
            int differing = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    differing += std::memcmp (first.getPixelPointer (x, y), second.getPixelPointer (x, y),
                                              (size_t) first.pixelStride)
                            != 0
                        ? 1
                        : 0;

            return differing;
        }

        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor { processor };
        EditorInternals internals { editor };
    };
}

TEST_F (PanelSceneTest, IsThePictureTheOriginalsMakeAtEverySizeAndAfterEveryChangeOfFrame)
{
    // New frames, frames shown before (kept), no tube, and back; at the smallest size, at an odd one,
    // at the largest the aspect ratio allows, pixel for pixel, and on a display that doubles every pixel.
    // clang-format off
    const std::pair<float, float> levels[] { { 0.0f, 0.0f }, { 9.0f, 15.5f }, { 12.0f, 4.0f }, { 9.0f, 15.5f },
                                             { notANumber, 3.0f }, { 12.0f, notANumber }, { 0.0f, 0.0f } };
    struct Size { int width, height; float scale; };
    const Size sizes[] { { 300, 524, 1.0f }, { 451, 788, 1.0f }, { 900, 1572, 1.0f }, { 900, 1573, 1.0f },
                         { 300, 524, 2.0f } };
    // clang-format on

    for (const auto& size : sizes)
    {
        editor.setSize (size.width, size.height);
        PanelScene scene (internals.panelImage, internals.tubeFrames);

        for (const auto& [left, right] : levels)
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + " at scale "
                          + juce::String (size.scale) + ", tube levels " + juce::String (left) + " and " + juce::String (right));
            const auto tubes = tubesAt (left, right);
            const auto expected = drawnFromTheOriginals (tubes, size.scale);
            EXPECT_EQ (differingPixels (drawnByTheScene (scene, tubes, size.scale), expected, expected.getBounds()), 0);
        }
    }
}

TEST_F (PanelSceneTest, APartOfTheWindowDrawnAloneHasThePixelsOfAFullDraw)
{
    editor.setSize (600, 1048);
    PanelScene scene (internals.panelImage, internals.tubeFrames);
    drawnByTheScene (scene, tubesAt (2.0f, 2.0f), 1.0f);

    // Cuts through windows, through both tubes, along the transparent top rows and around a tube's windows.
    const auto tubes = tubesAt (13.0f, 6.0f);
    // clang-format off
    const juce::Rectangle<int> cuts[] { { 101, 437, 37, 211 }, { 130, 301, 409, 9 }, { 0, 0, 600, 3 },
                                        tubes[0].windows.getBounds(), tubes[1].windows.getBounds().reduced (7, 3) };
    // clang-format on
    const auto full = drawnFromTheOriginals (tubes, 1.0f);

    for (const auto& cut : cuts)
    {
        SCOPED_TRACE (cut.toString());
        EXPECT_EQ (differingPixels (drawnByTheScene (scene, tubes, 1.0f, cut), full, cut), 0);
    }
}
