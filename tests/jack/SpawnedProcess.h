#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/types.h>

#include <string>
#include <vector>

// A program a test starts and always stops again, its output going to a log file. The kernel ends
// it should the test die before its clean-up (a parent-death signal), so nothing outlives a test.
class SpawnedProcess
{
public:
    SpawnedProcess (const std::vector<std::string>& arguments, const juce::File& log);
    ~SpawnedProcess();

    bool isRunning();

    // The given signal, then SIGKILL after the grace time; true when it had to be killed.
    bool stop (int signal = SIGTERM, int graceMilliseconds = 3000);

    juce::String logText() const { return log.loadFileAsString(); }

private:
    juce::File log;
    pid_t pid = -1;
    bool exited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpawnedProcess)
};
