#pragma once

#include "RendererProcess.h"

// Runs a bash script in a folder, as a user's pipeline runs: "$R" in the script is the built
// velorina-render. Standard output and standard error are kept apart (in files beside the script's
// folder), so a test can tell the audio or the JSON on one from the messages on the other.
namespace ShellScript
{
    struct Result
    {
        int exitCode = -1;
        juce::MemoryBlock standardOutput;
        juce::String standardError;

        juce::String outputText() const { return standardOutput.toString(); }
    };

    inline Result run (const juce::String& script, const juce::File& folder)
    {
        const auto outFile = folder.getSiblingFile (folder.getFileName() + ".stdout");
        const auto errFile = folder.getSiblingFile (folder.getFileName() + ".stderr");
        const auto wrapped = "set -o pipefail; R=\"$4\"; cd \"$1\" && { " + script + "\n} > \"$2\" 2> \"$3\"";

        juce::ChildProcess process;
        Result result;

        if (! process.start (juce::StringArray { "/bin/bash", "-c", wrapped, "bash", folder.getFullPathName(),
                                                 outFile.getFullPathName(), errFile.getFullPathName(),
                                                 VELORINA_RENDER_PATH }))
        {
            result.standardError = "could not start bash";
            return result;
        }

        // The script's own output went to the files; nothing is left to read here.
        process.readAllProcessOutput();
        process.waitForProcessToFinish (RendererProcess::timeoutMs);
        result.exitCode = (int) process.getExitCode();
        outFile.loadFileAsData (result.standardOutput);
        result.standardError = errFile.loadFileAsString();
        outFile.deleteFile();
        errFile.deleteFile();
        return result;
    }
}
