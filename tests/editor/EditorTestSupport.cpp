/*
 * Gives the editor tests a private temporary folder, a way to empty the message queue and a way to
 * plant a window-size file. The folder comes from redirecting TMPDIR, which JUCE consults for its
 * temporary directory, so files must be written while a ScopedTestTempDirectory is alive.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
    // The message loop's own dispatch step, used here to flush posted messages without sleeping.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    juce::File freshFolderForCurrentTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = (juce::String (info->test_suite_name()) + "." + info->name()).replaceCharacters ("/", "_");
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("editor-tests")
                          .getChildFile (name);
        // Removes what an earlier run of the same test left behind.
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }
}

ScopedTestTempDirectory::ScopedTestTempDirectory()
    : folder (freshFolderForCurrentTest()),
      previous (std::getenv ("TMPDIR")),
      hadPrevious (std::getenv ("TMPDIR") != nullptr)
{
    ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedTestTempDirectory::~ScopedTestTempDirectory()
{
    // An unset variable and an empty one look alike in previous, hence the separate flag.
    if (hadPrevious)
        ::setenv ("TMPDIR", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("TMPDIR");
}

void deliverPendingMessages()
{
    // Messages posted by the handlers are delivered too; the loop ends once the queue is empty.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void writeWindowSizeFile (const juce::String& text)
{
    juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("velorinaConfig.xml")
        .replaceWithText (text);
}
