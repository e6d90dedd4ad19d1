/*
 * Renders the built-in demo signal into one output file, with defaults of its own for the flags
 * not given. The command makes the signal, wraps it in a sample source that the render job reads
 * block by block, makes the output's missing folders and runs the job. Only a render that returns
 * normally keeps those folders. The order matters: the folders are made after the file count is
 * checked and before the render opens its output.
 */
#include "Commands.h"
#include "DemoSignal.h"
#include "commandline/Interruption.h"
#include "render/RenderJob.h"
#include "state/OversamplingChoices.h"
#include "state/ParameterIDs.h"

namespace
{
    // A setting that makes the effect plain to hear: strong drive on a mostly saturated signal, which
    // keeps the demo's loudness about where it was, and 4x oversampling against aliasing.
    constexpr auto& demoOversampling = *OversamplingChoices::withFactor (4);

    // Keyed by parameter ID and in the parameters' own units, not 0..1: drive 5, 80 percent. The
    // same map feeds the render and the help, so the defaults printed are those used.
    const ParameterFlags::DefaultValues demoSetting {
        { ParameterIDs::saturation, 5.0f },
        { ParameterIDs::intensity, 80.0f },
        { ParameterIDs::oversampling, demoOversampling.parameterValue },
    };

    // The demo is where a user starts, often into a folder not made yet (out/demo.flac): the output's
    // missing folders are made, and taken away again, if still empty, when the render fails.
    class OutputFolders
    {
    public:
        explicit OutputFolders (const juce::String& outputArgument)
        {
            if (outputArgument == "-")
                return;

            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (outputArgument).getParentDirectory();

            auto existing = folder;

            // Climbs to the nearest ancestor that exists, noting each missing folder on the way.
            // For out/a/demo.flac with no out, made holds out/a and then out. The root is its own
            // parent, which ends the climb at the latest there.
            for (; ! existing.exists() && existing != existing.getParentDirectory(); existing = existing.getParentDirectory())
                made.add (existing);

            if (made.isEmpty())
                return;

            if (existing.existsAsFile())
                fail (folder, "\"" + existing.getFullPathName() + "\" is a file, not a folder");

            if (const auto result = folder.createDirectory(); result.failed())
                fail (folder, result.getErrorMessage());
        }

        ~OutputFolders()
        {
            if (! kept)
                for (const auto& folder : made)   // deepest first; a folder that holds anything stays
                    folder.deleteFile();
        }

        void keep() { kept = true; }

    private:
        [[noreturn]] static void fail (const juce::File& folder, const juce::String& problem)
        {
            CommandLineValues::fail ("cannot make the folder \"" + folder.getFullPathName() + "\" for the output: " + problem,
                                     CommandLineValues::fileErrorExitCode);
        }

        juce::Array<juce::File> made;
        bool kept = false;

        JUCE_DECLARE_NON_COPYABLE (OutputFolders)
    };

    class BufferSamples : public SampleSource
    {
    public:
        explicit BufferSamples (juce::AudioBuffer<float> signalToPlay) : signal (std::move (signalToPlay)) {}

        int read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            // The last block may be short, and after it every read returns 0. Read 512 at a time,
            // the demo's 288000 samples give 562 full blocks, one of 256, then 0. The buffer must
            // not have more channels than the signal.
            const auto count = juce::jmin (numSamples, signal.getNumSamples() - position);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.copyFrom (channel, 0, signal, channel, position, count);

            position += count;
            return count;
        }

    private:
        const juce::AudioBuffer<float> signal;
        int position = 0;
    };
}

CommandWithHelp makeDemoCommand()
{
    const auto run = [] (const juce::ArgumentList& arguments) {
        // Lives for the whole run, so a signal is caught from before the flags are read until the
        // render is over.
        const ScopedInterruptHandler interrupts;

        RenderJob::run (arguments, 1, demoSetting, {}, {}, [] (RenderJob& job) {
            const auto& files = job.getPositionals();

            if (files.size() != 1)
                CommandLineValues::failUsage ("--demo expects one file, OUT, but got " + juce::String (files.size()));

            auto signal = DemoSignal::make();
            AudioInput demo;
            // The signal's size is read before the signal is moved into its source below;
            // afterwards it may be empty.
            demo.numChannels = signal.getNumChannels();
            demo.sampleRate = DemoSignal::sampleRate;
            demo.lengthInSamples = signal.getNumSamples();
            demo.name = "the demo signal";
            demo.samples = std::make_unique<BufferSamples> (std::move (signal));

            job.nameSingleRender (demo.name, files[0]);
            OutputFolders folders (files[0]);
            job.runSingle (std::move (demo), files[0], nullptr);
            // Reached only once runSingle has returned. If an exception leaves the scope earlier,
            // the destructor removes the folders that are still empty.
            folders.keep();
        });
    };

    const auto help = [] {
        return "  The demo signal is " + juce::String (DemoSignal::sampleRate / 1000.0, 0)
            + " kHz stereo: a dark low chord swelling from quiet to loud, then bright\n"
              "  accented plucked notes. The folders of OUT that are missing are made. The flags are those\n"
              "  of the render, with the demo's own defaults:\n"
            + RenderJob::describeFlags (demoSetting);
    };

    return { { "--demo", "--demo OUT [flags]", "Renders a built-in demo signal through the processor into OUT", {}, run }, help };
}
