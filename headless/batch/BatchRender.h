#pragma once

#include "commandline/CommandLineValues.h"

class RenderJob;

// `velorina-render IN... --out-dir DIR [--suffix TEXT] [--jobs N] [--recursive]`: many files with
// the same settings, N at a time, each through a processor of its own on a thread of its own. A
// file that fails does not stop the others; the table at the end names its error, and the exit code
// is that of a file error when any failed.
namespace BatchRender
{
    juce::StringArray getFlagNames();     // --out-dir, --suffix, --jobs
    juce::StringArray getSwitchNames();   // --recursive

    // True when the flags ask for a batch (--out-dir); a batch's other flags without it fail.
    bool isAskedFor (const CommandLineValues::ParsedFlags& flags);

    void run (RenderJob& job);

    juce::String describeFlags();
}
