#include "Commands.h"
#include "DemoSignal.h"
#include "ParameterIDs.h"
#include "RenderJob.h"

namespace
{
    // A setting that makes the effect plain to hear: strong drive on a mostly saturated signal, which
    // keeps the demo's loudness about where it was, and 4x oversampling against aliasing.
    const ParameterFlags::DefaultValues demoSetting {
        { ParameterIDs::saturation,   5.0f },
        { ParameterIDs::intensity,    80.0f },
        { ParameterIDs::oversampling, 2.0f },
    };
}

juce::ConsoleApplication::Command makeDemoCommand()
{
    return { "--demo",
             "--demo OUT [flags]",
             "Renders a built-in demo signal through the processor into OUT",
             "  The demo signal is " + juce::String (DemoSignal::sampleRate / 1000.0, 0) + " kHz stereo: a dark"
               " low chord swelling from quiet to loud, then bright\n  accented plucked notes."
               " The flags are those of the render, with the demo's own defaults:\n"
               + RenderJob::describeFlags (demoSetting),
             [] (const juce::ArgumentList& arguments)
             {
                 RenderJob job (arguments, 1, demoSetting);
                 const auto& files = job.getPositionals();

                 if (files.size() != 1)
                     CommandLineValues::failUsage ("--demo expects one file, OUT, but got " + juce::String (files.size()));

                 auto signal = DemoSignal::make();
                 juce::MemoryAudioSource source (signal, false);

                 job.run ({ source, signal.getNumSamples(), signal.getNumChannels(), DemoSignal::sampleRate,
                            "the demo signal" },
                          juce::File::getCurrentWorkingDirectory().getChildFile (files[0]));
             } };
}
