#pragma once

#include <juce_core/juce_core.h>

// A progress bar on stderr, drawn only when stderr is a terminal, so logs and pipes stay clean.
// It also catches Ctrl-C and termination, so a render can stop cleanly and remove its temporary file.
class TerminalProgress
{
public:
    TerminalProgress();
    ~TerminalProgress();

    // Redraws the bar when the shown percentage changes; false once the user has asked to stop.
    bool update (double fractionDone);

    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

private:
    const bool enabled;
    int shownPercent = -1;

    JUCE_DECLARE_NON_COPYABLE (TerminalProgress)
};
