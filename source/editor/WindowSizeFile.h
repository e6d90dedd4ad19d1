#pragma once

#include <juce_core/juce_core.h>

// The small XML file that keeps the editor's last window size across hosts' restarts. Every
// failure is silent: the editor then simply opens at its default size.
namespace WindowSizeFile
{
    // "velorinaConfig.xml" in the user's temporary directory.
    juce::File location();

    // Sets width and height from the file's children that carry a "width" or a "height" attribute,
    // each from the child's first attribute read as an integer; leaves a value that the file does
    // not give unchanged.
    void read (const juce::File& file, float& width, float& height);

    // The file's text for a window size.
    juce::String toText (int width, int height);

    // Replaces the file's contents through a temporary file; false when nothing could be written.
    bool write (const juce::File& file, int width, int height);

    // The integer at the start of a text, as C's atoi reads it, limited to +/- maxReadableValue so
    // that any result converts to float and back exactly.
    int parseLeadingInteger (const juce::String& text);

    inline constexpr int maxReadableValue = 1 << 24;
}
