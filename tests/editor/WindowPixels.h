#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What the display shows of a window, read back from the X server over a connection of the test's own.
class WindowPixels
{
public:
    WindowPixels();
    ~WindowPixels();

    // The top-level window's pixels as 0x00RRGGBB, row by row; empty when the window cannot be read.
    std::vector<juce::uint32> read (juce::ComponentPeer& peer) const;

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowPixels)
};
