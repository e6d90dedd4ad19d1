/*
 * Renders a built-in signal instead of an input file, so the command takes a single file, the
 * output. The signal is wrapped in an AudioInput whose samples come from memory, and then takes
 * the same path through RenderJob as any single render. The interrupt handler is created before
 * the job and lives as long as the run, because the render's progress callback polls it for a stop
 * request.
 */
#include "Commands.h"
#include "DemoSignal.h"
#include "Interruption.h"
#include "RenderJob.h"
#include "state/ParameterIDs.h"

namespace
{
    // A setting that makes the effect plain to hear: strong drive on a mostly saturated signal, which
    // keeps the demo's loudness about where it was, and 4x oversampling against aliasing.
    const ParameterFlags::DefaultValues demoSetting {
        { ParameterIDs::saturation, 5.0f },
        { ParameterIDs::intensity, 80.0f },
        { ParameterIDs::oversampling, 2.0f },
    };

    class BufferSamples : public SampleSource
    {
    public:
        explicit BufferSamples (juce::AudioBuffer<float> signalToPlay) : signal (std::move (signalToPlay)) {}

        int read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            // The last block is cut to what is left: 1000 samples read in blocks of 512 give 512,
            // then 488, then 0.
            const auto count = juce::jmin (numSamples, signal.getNumSamples() - position);

            // The loop follows the caller's buffer, which must not have more channels than the
            // signal.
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
        const ScopedInterruptHandler interrupts;

        // The 1 steps over --demo itself, so that only what follows it is parsed as flags and
        // files.
        RenderJob::run (arguments, 1, demoSetting, {}, {}, [] (RenderJob& job) {
            const auto& files = job.getPositionals();

            if (files.size() != 1)
                CommandLineValues::failUsage ("--demo expects one file, OUT, but got " + juce::String (files.size()));

            auto signal = DemoSignal::make();
            AudioInput demo;
            demo.numChannels = signal.getNumChannels();
            demo.sampleRate = DemoSignal::sampleRate;
            demo.lengthInSamples = signal.getNumSamples();
            demo.name = "the demo signal";
            // Comes after the fields above, which are read from the signal: the move takes its
            // samples away.
            demo.samples = std::make_unique<BufferSamples> (std::move (signal));

            // Must stay before the next line, which moves demo, and its name with it, into the
            // render.
            job.nameSingleRender (demo.name, files[0]);
            job.runSingle (std::move (demo), files[0], nullptr);
        });
    };

    const auto help = [] {
        return "  The demo signal is " + juce::String (DemoSignal::sampleRate / 1000.0, 0)
            + " kHz stereo: a dark low chord swelling from quiet to loud, then bright\n"
              "  accented plucked notes. The flags are those of the render, with the demo's own defaults:\n"
            + RenderJob::describeFlags (demoSetting);
    };

    return { { "--demo", "--demo OUT [flags]", "Renders a built-in demo signal through the processor into OUT", {}, run }, help };
}
