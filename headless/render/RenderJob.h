#pragma once

#include "AudioFileInput.h"
#include "AudioFileOutput.h"
#include "PluginProcessor.h"
#include "RenderReport.h"
#include "commandline/CommandLineValues.h"
#include "commandline/ParameterFlags.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

// What the render and the demo command share: their flags (the parameters, --block, --bits,
// --dither, --json, --quiet), checked once before anything is read, and a processor set from them;
// the single render from IN (or the demo signal) to OUT through that processor, with its summary;
// and the renders of a batch, many at once, each through a processor of its own.
class RenderJob
{
public:
    // Makes the job from the arguments and runs `work` with it. With --json (and OUT not "-"), the
    // JSON document is printed at the end whatever the outcome, a failure included.
    static void run (const juce::ArgumentList& arguments, int firstArgument, const ParameterFlags::DefaultValues& defaults,
                     const juce::StringArray& extraFlags, const juce::StringArray& extraSwitches,
                     const std::function<void (RenderJob&)>& work);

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

    // The same with only --bits checked: what a batch knows of an output before its input is open.
    OutputFormatChoice chooseNamedFormat (const juce::File* output);

    // A batch's output format for its input: the named format at --bits where given, else at the
    // input's own depth, with --dither checked against it.
    OutputFormatChoice chooseFormat (const OutputFormatChoice& named, const AudioInput& input) const;

    // One render of a batch: a processor of its own, set to the flags, from the input to the
    // output. Safe to run on several threads at once; fails with CommandLineValues::Failure.
    RenderReport::Outcome render (AudioInput& input, RenderOutput& output, const OutputFormatChoice& format,
                                  const std::function<bool (juce::int64 samplesDone)>& keepGoing) const;

    // What the summary and --json name the input and OUT of a single render ("-" for standard
    // output), given before anything can fail.
    void nameSingleRender (const juce::String& input, const juce::String& outputArgument);

    // The single render: `input` into OUT, a file or "-" for standard output, with progress, summary
    // and warnings. Signals that ask to stop are caught by the command around it.
    void runSingle (AudioInput input, const juce::String& outputArgument, const juce::File* inputFile);

    // What --json prints of the files rendered.
    void recordOutcomes (std::vector<RenderReport::Outcome> outcomes, double wallSeconds);

    // The parameters as the summary and the JSON show them.
    juce::String summariseSettings();
    juce::var settingsAsJson();

    // Help lines for the flags, with the defaults the job would use.
    static juce::String describeFlags (const ParameterFlags::DefaultValues& defaults = {});

    static constexpr const char* jsonSwitch = "--json";
    static constexpr const char* quietSwitch = "--quiet";

private:
    bool printsJson() const;
    static bool asksForJson (const juce::ArgumentList& arguments, int firstArgument);
    juce::var describeAsJson (const juce::String& error);
    bool wantsDither (const OutputFormatChoice& format) const;
    OutputFormatChoice checkDither (const OutputFormatChoice& format) const;
    RenderReport::Outcome renderThrough (VelorinaAudioProcessor& processor, AudioInput& input, RenderOutput& output,
                                         const OutputFormatChoice& format,
                                         const std::function<bool (juce::int64)>& keepGoing) const;

    CommandLineValues::ParsedFlags flags;
    juce::AudioFormatManager formats;
    VelorinaAudioProcessor processor;   // set to the flags: for their ranges, the summaries and the single render
    ParameterFlags::Values parameterValues;
    int blockSize = 0;
    const double creationTime;

    juce::String singleInput, singleOutput;
    bool singleToStandardOutput = false;
    std::vector<RenderReport::Outcome> recorded;
    double recordedWallSeconds = 0.0;
};
