/*
 * Gives each host run a folder and an environment of its own, and measures how far the audio that
 * comes out is from a reference. The folder from makeScratchFolder comes first, because run points
 * LV2_PATH and HOME at the lv2 and home folders inside it.
 */
#include "HostPrograms.h"
#include "support/AudioFiles.h"

#include <cmath>

namespace HostPrograms
{
    juce::File makeScratchFolder()
    {
        auto scratch = AudioFiles::makeTestFolder();
        const auto lv2 = scratch.getChildFile ("lv2");
        lv2.createDirectory();
        scratch.getChildFile ("home").createDirectory();
        // A link rather than a copy, so the hosts load the bundle as it was last built.
        juce::File (VELORINA_LV2_BUNDLE).createSymbolicLink (lv2.getChildFile ("velorina.lv2"), true);
        return scratch;
    }

    Result run (const juce::File& scratch, const juce::StringArray& command, const std::map<std::string, std::string>& environment,
                int timeoutMilliseconds)
    {
        // Starting through env sets the variables for the child alone and leaves the test's own
        // environment as it is.
        juce::StringArray withEnvironment { "/usr/bin/env", "LV2_PATH=" + scratch.getChildFile ("lv2").getFullPathName(),
                                            "HOME=" + scratch.getChildFile ("home").getFullPathName() };

        // These follow LV2_PATH and HOME, and env lets the later of two settings win, so a caller
        // can replace either. The command comes last, as env runs the first argument without an
        // equals sign.
        for (auto& [name, value] : environment)
            withEnvironment.add (juce::String (name) + "=" + value);

        withEnvironment.addArray (command);
        juce::ChildProcess process;

        if (! process.start (withEnvironment))
            return { -1, "could not start " + command.joinIntoString (" ") };

        Result result;
        // Read before the wait: a child with more output than the pipe holds would block on
        // writing and not exit.
        result.output = process.readAllProcessOutput();

        if (! process.waitForProcessToFinish (timeoutMilliseconds))
        {
            process.kill();
            return { -1, result.output + "\n(" + command[0] + " did not finish within " + juce::String (timeoutMilliseconds) + " ms)" };
        }

        result.exitCode = (int) process.getExitCode();
        return result;
    }

    juce::String find (const juce::String& program)
    {
        // The first folder on PATH that has the file wins, as in a shell; empty entries are passed
        // over.
        for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
            if (auto file = juce::File (folder).getChildFile (program); folder.isNotEmpty() && file.existsAsFile())
                return file.getFullPathName();

        return {};
    }

    double relativeDifferenceDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int startSample,
                                 int outputDelay)
    {
        // Summed over all channels, so the result is one ratio and not one for each channel.
        double difference = 0.0, energy = 0.0;

        for (int channel = 0; channel < reference.getNumChannels(); ++channel)
            for (int i = startSample; i < reference.getNumSamples() && i + outputDelay < output.getNumSamples(); ++i)
            {
                const double expected = reference.getSample (channel, i);
                // With a delay of 6, output sample 6 is compared with reference sample 0.
                const auto error = output.getSample (channel, i + outputDelay) - expected;
                difference += error * error;
                energy += expected * expected;
            }

        // Both sums are of squares, hence the factor 10: an error of a hundredth of the
        // reference's amplitude gives -40 dB. An exact match gives minus infinity, which is below
        // any limit.
        return 10.0 * std::log10 (difference / energy);
    }

    // The largest single deviation in sample units, which shows a short click that an RMS over the
    // whole length would hide.
    float maximumDifference (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int outputDelay)
    {
        float worst = 0.0f;

        for (int channel = 0; channel < reference.getNumChannels(); ++channel)
            for (int i = 0; i < reference.getNumSamples() && i + outputDelay < output.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (output.getSample (channel, i + outputDelay) - reference.getSample (channel, i)));

        return worst;
    }
}
