#pragma once

#include <juce_core/juce_core.h>

// A progress bar on standard error, drawn only where it is a terminal and reports are wanted, so
// logs, pipes and --quiet stay clean. It is asked after every block of a render: the line is
// formatted only when it is shown, and shown only when what it says changes (a stream's seconds
// at most 20 times a second).
class TerminalProgress
{
public:
    TerminalProgress();
    ~TerminalProgress();

    // Redraws the bar when the shown percentage or the detail text ("12/64 files") changes.
    void update (double fractionDone, const juce::String& detail = {});

    // For a signal of unknown length (a stream): how much of it is done so far.
    void updateSeconds (double secondsDone);

    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

private:
    void draw (const juce::String& line);

    const bool enabled;
    juce::String shownLine, shownDetail;
    juce::int64 shownValue = -1;
    juce::uint32 lastDrawMs = 0;

    JUCE_DECLARE_NON_COPYABLE (TerminalProgress)
};
