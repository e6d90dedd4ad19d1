/*
 * Runs the renderer's screenshot command as a separate process and judges it by its exit code, its
 * output and the files it leaves. Good runs are checked by picture size and chosen pixels, or by
 * counting the pixels that differ from a stored picture or from a second run. Refused runs must
 * give the expected code and message and leave an existing file as it was. Each test works in a
 * temporary folder of its own.
 */
#include "EditorTestSupport.h"
#include "support/RendererProcess.h"

#include <gtest/gtest.h>

// velorina-render --screenshot, run as a child process; the pictures are read back as PNGs.
namespace
{
    using Result = RendererProcess::Result;

    Result screenshot (const juce::StringArray& arguments)
    {
        juce::StringArray withCommand { "--screenshot" };
        withCommand.addArray (arguments);
        return RendererProcess::run (withCommand);
    }

    class ScreenshotCommandTest : public ::testing::Test
    {
    protected:
        ScopedTestTempDirectory temp;

        // Only forms the path; nothing is created.
        juce::File file (const char* name) const { return temp.folder.getChildFile (name); }
    };
}

TEST_F (ScreenshotCommandTest, PaintsTheEditorAtTheGivenSizeWithTubesFollowingTheLevel)
{
    // The user's own window-size file must survive a screenshot.
    const juce::String userSize = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<velorinaConfig>\n"
                                  "  <width width=\"450\"/>\n  <height height=\"786\"/>\n</velorinaConfig>\n";
    // The stored 450 by 786 differs from the 900 by 1573 expected below, so the check of the
    // picture's size also shows that the stored size is not used.
    writeWindowSizeFile (userSize);
    const auto sizeFile = temp.folder.getChildFile ("velorinaConfig.xml");
    const auto sizeFileBefore = sizeFile.loadFileAsString();

    const auto quiet = screenshot ({ file ("quiet.png").getFullPathName(), "--level", "-100" });
    const auto loud = screenshot ({ file ("loud.png").getFullPathName(), "--level", "0", "--saturation", "10" });
    // These must stop the test, since without a picture the pixel checks below have nothing to
    // compare.
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    ASSERT_EQ (loud.exitCode, 0) << loud.output;

    const auto quietImage = juce::ImageFileFormat::loadFrom (file ("quiet.png"));
    const auto loudImage = juce::ImageFileFormat::loadFrom (file ("loud.png"));
    ASSERT_EQ (quietImage.getBounds(), juce::Rectangle<int> (0, 0, 900, 1573));
    ASSERT_EQ (loudImage.getBounds(), quietImage.getBounds());

    // Through a window the tube shows its glow; the panel around it stays as it is.
    EXPECT_NE (quietImage.getPixelAt (674, 392), loudImage.getPixelAt (674, 392));
    // A point on the panel outside the windows, so the level must not change it.
    EXPECT_EQ (quietImage.getPixelAt (160, 560), loudImage.getPixelAt (160, 560));
    // The top rows are transparent, which also needs the alpha channel to survive the PNG.
    EXPECT_EQ (quietImage.getPixelAt (450, 1).getAlpha(), 0);

    EXPECT_EQ (sizeFile.loadFileAsString(), sizeFileBefore);

    // Sizes in the window's own shape, within a pixel of its ratio.
    for (const auto& size : { juce::Rectangle<int> (0, 0, 300, 524), juce::Rectangle<int> (0, 0, 600, 1048),
                              juce::Rectangle<int> (0, 0, 344, 600) })
    {
        // The sizes follow the ratio 0.5725 after rounding: 600 / 0.5725 is 1048.03, hence 1048,
        // and 600 * 0.5725 is 343.5, hence 344.
        const auto text = juce::String (size.getWidth()) + "x" + juce::String (size.getHeight());
        const auto sized = screenshot ({ file ("sized.png").getFullPathName(), "--size", text });
        ASSERT_EQ (sized.exitCode, 0) << text << ": " << sized.output;
        // Each pass writes to the same sized.png, so this also needs the picture of the pass
        // before to be replaced.
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (file ("sized.png")).getBounds(), size) << text;
    }
}

TEST_F (ScreenshotCommandTest, RemakesTheReadmeScreenshotPixelForPixel)
{
    // The picture in docs/ was made with these arguments by the editor as it shipped first; the
    // editor draws exactly the same pixels today.
    const auto result = screenshot ({ file ("readme.png").getFullPathName(), "--size", "600x1048", "--oversampling", "4" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto remade = juce::ImageFileFormat::loadFrom (file ("readme.png"));
    const auto documented = juce::ImageFileFormat::loadFrom (juce::File (VELORINA_README_SCREENSHOT));
    // The loop uses the same coordinates for both pictures, so their sizes must agree first.
    ASSERT_EQ (remade.getBounds(), documented.getBounds());
    int differing = 0;

    for (int y = 0; y < remade.getHeight(); ++y)
        for (int x = 0; x < remade.getWidth(); ++x)
            differing += remade.getPixelAt (x, y) != documented.getPixelAt (x, y) ? 1 : 0;

    // Counting, rather than stopping at the first difference, lets a failure tell how much of the
    // picture changed.
    EXPECT_EQ (differing, 0);
}

TEST_F (ScreenshotCommandTest, StarsBringTheQuote)
{
    // The two runs differ only in the option, so differing pixels can be put down to it.
    ASSERT_EQ (screenshot ({ file ("plain.png").getFullPathName() }).exitCode, 0);
    ASSERT_EQ (screenshot ({ file ("stars.png").getFullPathName(), "--stars" }).exitCode, 0);

    const auto plain = juce::ImageFileFormat::loadFrom (file ("plain.png"));
    const auto stars = juce::ImageFileFormat::loadFrom (file ("stars.png"));
    int differing = 0;

    // The area is 400 by 150, or 60000 pixels; more than 1000 of them must change, so a few stray
    // pixels are not enough.
    for (int y = 1200; y < 1350; ++y)
        for (int x = 150; x < 550; ++x)
            differing += plain.getPixelAt (x, y) != stars.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 1000);
}

TEST_F (ScreenshotCommandTest, RefusesBadArgumentsAndLeavesAnExistingPictureAlone)
{
    const auto existing = file ("existing.png");
    // Plain text stands in for the picture, so a refused run that wrote anything here would show
    // in the last comparison.
    ASSERT_TRUE (existing.replaceWithText ("an earlier picture"));

    struct Case
    {
        juce::StringArray arguments;
        // In the cases below, 2 goes with arguments refused for what they say and 1 with a target
        // folder that is not there.
        int exitCode;
        // Only a fragment that the output must contain, so the text around it is free to change.
        const char* message;
    };

    // For 600x600 the message must offer both ways out: keep the width and get 600x1048, or keep
    // the height and get 344x600. In 900x1048 each number is usable in some other size, but the
    // pair has a ratio of about 0.86.
    const Case cases[] {
        // clang-format off
        { { existing.getFullPathName(), "--size", "200x300" },   2, "out of range" },
        { { existing.getFullPathName(), "--size", "large" },     2, "not a size" },
        { { existing.getFullPathName(), "--size", "600x600" },   2, "not the editor's shape: the window keeps its width at 0.5725 of its height; for width 600 give 600x1048, for height 600 give 344x600" },
        { { existing.getFullPathName(), "--size", "900x1048" },  2, "not the editor's shape" },
        { { existing.getFullPathName(), "--level", "6" },        2, "out of range" },
        // clang-format on
        { { existing.getFullPathName(), "--oversampling", "2" }, 2, "off, 4, 8 or 16" },
        { { file ("picture.jpg").getFullPathName() }, 2, "must be a .png file" },
        { { temp.folder.getFullPathName() + "/missing/shot.png" }, 1, "does not exist" },
        { {}, 2, "expects one file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto result = screenshot (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
    }

    EXPECT_EQ (existing.loadFileAsString(), "an earlier picture");
}
