#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Points TMPDIR at a fresh folder of the running test's own for the object's lifetime, so that the
// editor's window-size file never touches the user's temporary folder or another test's.
class ScopedTestTempDirectory
{
public:
    ScopedTestTempDirectory();
    ~ScopedTestTempDirectory();

    const juce::File folder;

private:
    const juce::String previous;
    const bool hadPrevious;
};

// Delivers every message already posted to the message thread (async slider, button and combo-box
// notifications, parameter attachments' updates), without waiting for new ones.
void deliverPendingMessages();

// Writes a window-size file with the given text into the current temporary directory.
void writeWindowSizeFile (const juce::String& text);
