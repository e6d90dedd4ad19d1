#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <map>
#include <string>

// Real LV2 hosts, run as a user runs them, each seeing the built bundle alone: LV2_PATH names a
// scratch folder that holds nothing but it, and HOME a scratch folder of the test's own, so no
// other plug-in on the machine and none of the user's settings take part.
namespace HostPrograms
{
    struct Result
    {
        int exitCode = -1;
        juce::String output;   // standard output and standard error together
    };

    // A folder for the running test inside the TMPDIR that ctest gives the suite, with lv2/ holding
    // the built bundle and home/ as the hosts' HOME.
    juce::File makeScratchFolder();

    // The environment every host gets: LV2_PATH and HOME in the scratch folder, plus the given.
    Result run (const juce::File& scratch, const juce::StringArray& command, const std::map<std::string, std::string>& environment = {},
                int timeoutMilliseconds = 120000);

    // The path of a program on PATH, or nothing when the machine lacks it.
    juce::String find (const juce::String& program);

    // The difference's RMS relative to the reference's, in dB, from the start sample on, with the
    // output shifted back by a latency the host does not compensate.
    double relativeDifferenceDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int startSample = 0,
                                 int outputDelay = 0);
    float maximumDifference (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int outputDelay = 0);
}
