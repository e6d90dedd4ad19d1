#pragma once

#include <juce_core/juce_core.h>

// Runs the built velorina-render as a child process, as a user does from the shell.
namespace RendererProcess
{
    struct Result
    {
        int exitCode = -1;
        juce::String output;   // standard output and standard error together
    };

    inline constexpr int timeoutMs = 60000;

    inline Result run (const juce::StringArray& arguments)
    {
        juce::StringArray command { VELORINA_RENDER_PATH };
        command.addArray (arguments);

        juce::ChildProcess process;

        if (! process.start (command))
            return { -1, "could not start " + command.joinIntoString (" ") };

        Result result;
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (timeoutMs);
        result.exitCode = (int) process.getExitCode();
        return result;
    }
}
