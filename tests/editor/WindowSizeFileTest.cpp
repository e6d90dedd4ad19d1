/*
 * Pins down how the window size is written to a small XML file and read back: the place, the exact
 * bytes, the tolerant reading of numbers and the handling of missing or malformed files. Reading
 * fills two floats of the caller, and a size that cannot be read leaves its float as it was. The
 * tests therefore preset recognisable numbers and check which of them survive. Each test has a
 * temporary folder of its own.
 */
#include "EditorTestSupport.h"
#include "editor/WindowSizeFile.h"

#include <gtest/gtest.h>

namespace
{
    class WindowSizeFileTest : public ::testing::Test
    {
    protected:
        // Has to stay ahead of the file member: the location is looked up during construction and
        // must already point into this folder.
        ScopedTestTempDirectory temp;
        juce::File file = WindowSizeFile::location();
    };

    // Ends its lines with a bare line feed, unlike the files the writer makes, so the reading
    // cases cover that form too.
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";

    // The children go in verbatim, so a case can pass markup that is not well-formed.
    juce::String document (const juce::String& root, const juce::String& children)
    {
        return header + "<" + root + ">\n" + children + "</" + root + ">\n";
    }
}

TEST_F (WindowSizeFileTest, LivesInTheTemporaryDirectory)
{
    EXPECT_EQ (file, temp.folder.getChildFile ("velorinaConfig.xml"));
}

TEST_F (WindowSizeFileTest, WritesTheExactBytesWithCrLfLineEnds)
{
    ASSERT_TRUE (WindowSizeFile::write (file, 600, 1048));

    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "\r\n"
                                 "<velorinaConfig>\r\n"
                                 "  <width width=\"600\"/>\r\n"
                                 "  <height height=\"1048\"/>\r\n"
                                 "</velorinaConfig>\r\n";
    juce::MemoryBlock bytes;
    // Loaded as raw data, so that the line ends are compared byte for byte.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString().toStdString(), expected);
}

TEST_F (WindowSizeFileTest, ReadsBackWhatItWrote)
{
    ASSERT_TRUE (WindowSizeFile::write (file, 300, 524));
    ASSERT_TRUE (WindowSizeFile::write (file, 777, 1357));   // replaces, never appends

    float width = 0.0f, height = 0.0f;
    WindowSizeFile::read (file, width, height);
    EXPECT_EQ (width, 777.0f);
    EXPECT_EQ (height, 1357.0f);
}

TEST_F (WindowSizeFileTest, ReadingRules)
{
    struct Case
    {
        const char* name;
        juce::String text;
        float expectedWidth, expectedHeight;
    };

    // Neither number occurs in any document below, so a result that was kept cannot be mistaken
    // for one that was read.
    constexpr float keptWidth = 111.0f, keptHeight = 222.0f;
    // The largest magnitude a reading can give; larger numbers are held to it on either side of
    // zero.
    const auto limit = (float) WindowSizeFile::maxReadableValue;

    // A child counts by its attribute names, not by its element name. With both names in one
    // child, both sizes take the first attribute's value: height="1048" width="600" gives 1048
    // twice. A number ends at the first character that does not fit, so "+7 9" gives 7 and "600.9"
    // gives 600; text without leading digits gives 0, not the kept value. A document that fails to
    // parse changes nothing, even when a good width comes before the fault.
    const Case cases[] {
        // clang-format off
        { "both sizes",               document ("velorinaConfig", "<width width=\"600\"/><height height=\"1048\"/>"), 600, 1048 },
        { "root in other case",       document ("VELORINAconfig", "<width width=\"600\"/><height height=\"1048\"/>"), 600, 1048 },
        { "root of another name",     document ("otherConfig", "<width width=\"600\"/><height height=\"1048\"/>"), keptWidth, keptHeight },
        { "attribute in other case",  document ("velorinaConfig", "<width Width=\"600\"/><height HEIGHT=\"1048\"/>"), keptWidth, keptHeight },
        { "first attribute counts",   document ("velorinaConfig", "<size height=\"1048\" width=\"600\"/>"), 1048, 1048 },
        { "only a width",             document ("velorinaConfig", "<width width=\"640\"/>"), 640, keptHeight },
        { "later child overrides",    document ("velorinaConfig", "<width width=\"640\"/><width width=\"700\"/>"), 700, keptHeight },
        { "decimals are cut",         document ("velorinaConfig", "<width width=\"600.9\"/><height height=\"1048.99\"/>"), 600, 1048 },
        { "no leading digits",        document ("velorinaConfig", "<width width=\"abc\"/><height height=\"\"/>"), 0, 0 },
        { "space, sign and junk",     document ("velorinaConfig", "<width width=\"  -42px\"/><height height=\"+7 9\"/>"), -42, 7 },
        { "beyond any window",        document ("velorinaConfig", "<width width=\"99999999999\"/><height height=\"-99999999999\"/>"), limit, -limit },
        { "not well-formed",          header + "<velorinaConfig><width width=\"600\"/>", keptWidth, keptHeight },
        { "instruction in content",   document ("velorinaConfig", "<width width=\"600\"/><?x?>text"), keptWidth, keptHeight },
        { "nested too deep",          document ("velorinaConfig", "<width width=\"600\"/>" + juce::String::repeatedString ("<a>", 100)
                                                                    + juce::String::repeatedString ("</a>", 100)), keptWidth, keptHeight },
        { "empty file",               juce::String(), keptWidth, keptHeight },
        { "no document element",      header, keptWidth, keptHeight },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithText (c.text));

        // Set anew for each case, so that no size carries over from the document before.
        auto width = keptWidth, height = keptHeight;
        WindowSizeFile::read (file, width, height);
        EXPECT_EQ (width, c.expectedWidth);
        EXPECT_EQ (height, c.expectedHeight);
    }
}

// JUCE's XML reader steps over a multi-byte sequence by its lead byte alone: text cut short in
// the middle of one is not read at all.
TEST_F (WindowSizeFileTest, MalformedUtf8IsNotRead)
{
    // The byte e2 opens a sequence of three bytes, of which only two are there.
    const char text[] = "<velorinaConfig><width width=\"640\"/><height height=\"1118\"/>\xe2\x82";
    // sizeof counts the terminating zero, which must not reach the file: the text has to end
    // inside the sequence.
    ASSERT_TRUE (file.replaceWithData (text, sizeof (text) - 1));

    auto width = 111.0f, height = 222.0f;
    WindowSizeFile::read (file, width, height);
    EXPECT_EQ (width, 111.0f);
    EXPECT_EQ (height, 222.0f);
}

TEST_F (WindowSizeFileTest, AMissingFileChangesNothing)
{
    // Makes sure of the premise: neither the fixture nor looking up the location creates the file.
    ASSERT_FALSE (file.exists());

    auto width = 111.0f, height = 222.0f;
    WindowSizeFile::read (file, width, height);
    EXPECT_EQ (width, 111.0f);
    EXPECT_EQ (height, 222.0f);
}

TEST_F (WindowSizeFileTest, CreatesMissingFolders)
{
    // Two folder levels are missing here, so creating just the last one would not be enough.
    const auto nested = temp.folder.getChildFile ("a/b/velorinaConfig.xml");
    ASSERT_TRUE (WindowSizeFile::write (nested, 600, 1048));

    // Starting from zero, the sizes can only match if the nested file was really read.
    auto width = 0.0f, height = 0.0f;
    WindowSizeFile::read (nested, width, height);
    EXPECT_EQ (width, 600.0f);
    EXPECT_EQ (height, 1048.0f);
}

TEST_F (WindowSizeFileTest, AFolderThatCannotBeCreatedFailsQuietly)
{
    // A plain file sits where the folder would have to be, so the target can be neither created
    // nor opened.
    const auto blocker = temp.folder.getChildFile ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    const auto unreachable = blocker.getChildFile ("velorinaConfig.xml");
    EXPECT_FALSE (WindowSizeFile::write (unreachable, 600, 1048));
    EXPECT_FALSE (unreachable.exists());
    // The failed write must not have replaced the file that stood in its way.
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}
