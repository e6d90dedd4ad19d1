#pragma once

#include <juce_core/juce_core.h>

// Where velorina-render's messages go. Reports (the "velorina-render: ..." lines, a batch's table)
// go to standard output, or to standard error while the audio itself goes to standard output;
// --quiet and --json drop them (--json prints one JSON document instead). Warnings and errors always
// go to standard error. Every call may come from a batch's worker threads: each message is written
// whole, and a progress line on the terminal is cleared before it.
namespace Console
{
    enum class Reports
    {
        toStandardOutput,
        toStandardError,
        none
    };

    // Set by a command before it starts; until then reports go to standard output.
    void setReports (Reports where);

    void report (const juce::String& line);
    void warning (const juce::String& message);   // "warning: <message>"
    void error (const juce::String& message);     // "error: <message>"

    // One JSON document on standard output.
    void printJson (const juce::var& document);

    // The progress line on standard error, redrawn in place; only where standard error is a
    // terminal and reports are wanted.
    bool canShowProgress();
    void showProgress (const juce::String& line);
    void endProgress();
}
