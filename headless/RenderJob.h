#pragma once

#include "AudioFileInput.h"
#include "AudioFileOutput.h"
#include "CommandLineValues.h"
#include "ParameterFlags.h"
#include "PluginProcessor.h"
#include "RenderReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// What the render and the demo command share: their flags (the parameters, --block, --bits,
// --dither, --json, --quiet), checked once before anything is read, and a processor set from them;
// the single render from IN (or the demo signal) to OUT through that processor, with its summary;
// and the renders of a batch, many at once, each through a processor of its own.
class RenderJob
{
public:
    // Reads the flags from `firstArgument` on; `defaults` replace parameter defaults for flags not
    // given. `extraFlags` and `extraSwitches` are accepted beside the job's own (the batch's).
    RenderJob (const juce::ArgumentList& arguments, int firstArgument, const ParameterFlags::DefaultValues& defaults = {},
               const juce::StringArray& extraFlags = {}, const juce::StringArray& extraSwitches = {});

    const CommandLineValues::ParsedFlags& getFlags() const noexcept { return flags; }
    const juce::StringArray& getPositionals() const noexcept { return flags.getPositionals(); }
    bool wantsJson() const { return flags.hasSwitch (jsonSwitch); }
    bool isQuiet() const { return flags.hasSwitch (quietSwitch); }

    // The format of an output file, or of standard output for nullptr, with --bits and --dither
    // checked against it.
    OutputFormatChoice chooseFormat (const juce::File* output);

    // One render of a batch: a processor of its own, set to the flags, from the input to the
    // output. Safe to run on several threads at once; fails with CommandLineValues::Failure.
    RenderReport::Outcome render (AudioInput& input, RenderOutput& output, const OutputFormatChoice& format,
                                  const std::function<bool (juce::int64 samplesDone)>& keepGoing) const;

    // The single render: `input` into OUT, a file or "-" for standard output, with progress, summary
    // and warnings. Signals that ask to stop are caught by the command around it.
    void runSingle (AudioInput input, const juce::String& outputArgument, const juce::File* inputFile);

    // The parameters as the summary and the JSON show them.
    juce::String summariseSettings();
    juce::var settingsAsJson();

    // Help lines for the flags, with the defaults the job would use.
    static juce::String describeFlags (const ParameterFlags::DefaultValues& defaults = {});

    static constexpr const char* jsonSwitch = "--json";
    static constexpr const char* quietSwitch = "--quiet";

private:
    bool wantsDither (const OutputFormatChoice& format) const;
    RenderReport::Outcome renderThrough (VelorinaAudioProcessor& processor, AudioInput& input, RenderOutput& output,
                                         const OutputFormatChoice& format,
                                         const std::function<bool (juce::int64)>& keepGoing) const;

    CommandLineValues::ParsedFlags flags;
    juce::AudioFormatManager formats;
    VelorinaAudioProcessor processor;   // set to the flags: for their ranges, the summaries and the single render
    ParameterFlags::Values parameterValues;
    int blockSize = 0;
};
