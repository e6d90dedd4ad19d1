/*
 * Carries a render command from its flags to its finished output and its JSON summary. The
 * constructor reads the flags into parameter values and a block size; runSingle() then checks the
 * output location, chooses the format, opens the output and sends the input through
 * renderThrough(), which ends by committing the output. render() takes the same path with a
 * processor of its own. run() wraps all this: it builds the job, calls the given work and prints
 * the recorded outcomes as JSON where asked, or the error if a failure was thrown, which it then
 * passes on.
 */
#include "RenderJob.h"
#include "OfflineRenderer.h"
#include "OutputQuantiser.h"
#include "commandline/Console.h"
#include "commandline/Interruption.h"
#include "commandline/TerminalProgress.h"

namespace
{
    constexpr const char* blockFlag = "--block";
    constexpr const char* bitsFlag = "--bits";
    constexpr const char* ditherFlag = "--dither";
    constexpr int defaultBlockSize = 512;
    constexpr int maximumBlockSize = 65536;

    // Below 24 bits the quantisation is audible on quiet material, so 16-bit output is dithered
    // unless asked not to be.
    constexpr int largestDitheredByDefault = 16;

    // 96000 samples at 48000 Hz read as "2.00 s"; an input that cannot tell its length beforehand,
    // as a stream may not, is described without one.
    juce::String describeInput (const AudioInput& input)
    {
        const auto length = input.lengthInSamples.has_value()
            ? juce::String ((double) *input.lengthInSamples / input.sampleRate, 2) + " s"
            : juce::String ("length not known");

        return input.name + " (" + (input.numChannels == 1 ? "mono" : "stereo") + ", "
            + CommandLineValues::formatNumber (input.sampleRate) + " Hz, " + length + ")";
    }

    // These names take a value, while those of jobSwitches() stand alone. Both lists have to be
    // complete before the command line is parsed, so a command's own additions come in as extras.
    juce::StringArray jobFlags (const juce::StringArray& extraFlags)
    {
        auto names = ParameterFlags::getFlagNames();
        names.addArray ({ blockFlag, bitsFlag, ditherFlag });
        names.addArray (extraFlags);
        return names;
    }

    juce::StringArray jobSwitches (const juce::StringArray& extraSwitches)
    {
        juce::StringArray names { RenderJob::jsonSwitch, RenderJob::quietSwitch };
        names.addArray (extraSwitches);
        return names;
    }
}

RenderJob::RenderJob (const juce::ArgumentList& arguments, int firstArgument, const ParameterFlags::DefaultValues& defaults,
                      const juce::StringArray& extraFlags, const juce::StringArray& extraSwitches)
    : flags (arguments, firstArgument, jobFlags (extraFlags), jobSwitches (extraSwitches)),
      creationTime (juce::Time::getMillisecondCounterHiRes())
{
    formats.registerBasicFormats();
    parameterValues = ParameterFlags::parse (processor.parameters, flags, defaults);
    // The job's own processor takes the values too, because the settings summary, the settings in
    // the JSON and runSingle() all use it; render() sets the kept values on a fresh one.
    ParameterFlags::set (processor.parameters, parameterValues);

    const auto block = flags.getValue (blockFlag);
    blockSize = block.has_value() ? CommandLineValues::parseInteger (blockFlag, *block, 1, maximumBlockSize)
                                  : defaultBlockSize;

    // The result is dropped: the value is parsed here so that a bad one is refused before any
    // rendering, and wantsDither() parses it again when it is needed.
    if (const auto dither = flags.getValue (ditherFlag))
        CommandLineValues::parseOnOff (ditherFlag, *dither);
}

juce::String RenderJob::describeFlags (const ParameterFlags::DefaultValues& defaults)
{
    // Built just to have parameters whose ranges the help text can describe.
    VelorinaAudioProcessor processorForRanges;

    // clang-format off
    return ParameterFlags::describe (processorForRanges.parameters, defaults)
         + CommandLineValues::helpLine (juce::String (blockFlag) + " N", "samples per processing block: 1 to " + juce::String (maximumBlockSize)
                                                       + " (default " + juce::String (defaultBlockSize) + ")")
         + describeOutputFormats()
         + CommandLineValues::helpLine (juce::String (ditherFlag) + " on|off", "TPDF dither of +-1 step of the last bit before integer")
         + CommandLineValues::helpLine ("", "output is rounded to the nearest step (default: on for 16-bit")
         + CommandLineValues::helpLine ("", "output, off for 24-bit; float is never dithered). Clipped")
         + CommandLineValues::helpLine ("", "samples of integer output are counted and reported in a warning")
         + CommandLineValues::helpLine (jsonSwitch, "print the summary (a batch's table too) as one JSON document")
         + CommandLineValues::helpLine ("", "on standard output instead, also when the command fails; not")
         + CommandLineValues::helpLine ("", "with OUT - (its shape is told below the render command's flags)")
         + CommandLineValues::helpLine (quietSwitch, "print only errors and warnings (on standard error)");
    // clang-format on
}

// An explicit --dither decides for any format. Without it the depth does: 16 bits gives true, 24
// bits and 32-bit float give false.
bool RenderJob::wantsDither (const OutputFormatChoice& format) const
{
    if (const auto dither = flags.getValue (ditherFlag))
        return CommandLineValues::parseOnOff (ditherFlag, *dither);

    return format.bitsPerSample <= largestDitheredByDefault;
}

// A null output stands for standard output, which has no extension to choose a format by.
OutputFormatChoice RenderJob::chooseNamedFormat (const juce::File* output)
{
    const auto bits = flags.getValue (bitsFlag);
    return output != nullptr ? chooseOutputFormat (*output, bits, formats) : chooseStandardOutputFormat (bits, formats);
}

OutputFormatChoice RenderJob::checkDither (const OutputFormatChoice& format) const
{
    // The default is off at 32 bits, so float output gets here just when --dither on was given; it
    // is refused rather than ignored.
    if (format.isFloat() && wantsDither (format))
        CommandLineValues::failUsage ("--dither on needs integer output (16 or 24-bit): " + format.description
                                      + " keeps every sample as it is rendered");
    return format;
}

// Goes by the output's name and --bits alone; the overload below also follows the depth of the
// input.
OutputFormatChoice RenderJob::chooseFormat (const juce::File* output)
{
    return checkDither (chooseNamedFormat (output));
}

OutputFormatChoice RenderJob::chooseFormat (const OutputFormatChoice& named, const AudioInput& input) const
{
    // An explicit --bits has already shaped the named format and outranks the input's depth. The
    // dither check comes after the depth is settled, since that can turn integer output into float
    // or the reverse.
    if (flags.getValue (bitsFlag).has_value())
        return checkDither (named);

    return checkDither (keepInputDepth (named, input.bitsPerSample, input.isFloat));
}

RenderReport::Outcome RenderJob::render (AudioInput& input, RenderOutput& output, const OutputFormatChoice& format,
                                         const std::function<bool (juce::int64)>& keepGoing) const
{
    // A processor for this render alone, so no state carries over from another one. Its parameters
    // are set before the renderer prepares it, which is when the chosen oversampling takes effect.
    VelorinaAudioProcessor processorOfItsOwn;
    ParameterFlags::set (processorOfItsOwn.parameters, parameterValues);
    return renderThrough (processorOfItsOwn, input, output, format, keepGoing);
}

RenderReport::Outcome RenderJob::renderThrough (VelorinaAudioProcessor& processorToUse, AudioInput& input, RenderOutput& output,
                                                const OutputFormatChoice& format,
                                                const std::function<bool (juce::int64)>& keepGoing) const
{
    OfflineRenderer renderer (processorToUse, input.numChannels, input.sampleRate, blockSize);
    // The quantiser's integer buffers hold one block, so it must get the same block size as the
    // renderer. It also adds up clipped samples over its lifetime, hence a new one for each
    // render.
    OutputQuantiser quantiser (format.isFloat() ? 0 : format.bitsPerSample, wantsDither (format), input.numChannels, blockSize);

    RenderReport::Outcome outcome;
    outcome.report = renderer.render (*input.samples, output.getWriter(), quantiser, keepGoing);
    // Has to follow the render, as the source can judge its ending only once read through, and
    // precede commit(): if it fails, the output is not committed and an existing file stays as it
    // was.
    outcome.inputWarnings = input.samples->checkEnding();
    outcome.outputBits = format.isFloat() ? 0 : format.bitsPerSample;
    outcome.sampleRate = input.sampleRate;
    outcome.numChannels = input.numChannels;
    output.commit (outcome.report.lengthInSamples);
    return outcome;
}

juce::String RenderJob::summariseSettings() { return ParameterFlags::summarise (processor.parameters); }
juce::var RenderJob::settingsAsJson() { return ParameterFlags::toJson (processor.parameters); }

void RenderJob::runSingle (AudioInput input, const juce::String& outputArgument, const juce::File* inputFile)
{
    const auto toStandardOutput = outputArgument == "-";

    // Refused before an output is opened, since JSON and audio would mix in one stream.
    if (toStandardOutput && wantsJson())
        CommandLineValues::failUsage ("--json prints on standard output, which carries the audio when OUT is \"-\"; "
                                      "give an output file, or leave out --json");

    // Set before the first report. With the audio on standard output, reports move to standard
    // error so that they don't end up inside the WAV data.
    Console::setReports (isQuiet() || wantsJson() ? Console::Reports::none
                             : toStandardOutput   ? Console::Reports::toStandardError
                                                  : Console::Reports::toStandardOutput);

    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (outputArgument);
    // The location is checked before the output is created. A FIFO or device found here is written
    // as a stream, since it can't be replaced by a finished temporary file.
    const auto location = toStandardOutput ? OutputLocation() : checkOutputLocation (outputFile, inputFile);
    const auto format = chooseFormat (toStandardOutput ? nullptr : &outputFile);

    std::unique_ptr<RenderOutput> output;

    if (toStandardOutput)
        output = std::make_unique<StreamedOutput> (format, input.sampleRate, input.numChannels);
    else if (location.isStream)
        output = std::make_unique<StreamedOutput> (location.target, format, input.sampleRate, input.numChannels);
    else
        output = std::make_unique<AudioFileOutput> (location.target, format, input.sampleRate, input.numChannels);

    Console::report ("velorina-render: " + describeInput (input) + " -> " + singleOutput + " (" + format.description
                     + ") with " + summariseSettings());

    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    TerminalProgress progress;
    // Copied out for the progress callback, which runs while the input is being read.
    const auto length = input.lengthInSamples;
    const auto sampleRate = input.sampleRate;

    auto outcome = renderThrough (processor, input, *output, format, [&] (juce::int64 done) {
        // An input announced as empty counts as complete, which avoids dividing by zero; one of
        // unknown length shows the seconds done instead of a fraction.
        if (length.has_value())
            progress.update (*length > 0 ? (double) done / (double) *length : 1.0);
        else
            progress.updateSeconds ((double) done / sampleRate);

        // Returning false makes the renderer fail with the interrupted error, so the commit is
        // never reached.
        return ! ScopedInterruptHandler::requested();
    });

    progress.finish();
    // Both names come from nameSingleRender(), which has to be called before this for the outcome
    // to carry them.
    outcome.input = singleInput;
    outcome.output = singleOutput;

    for (const auto& warning : RenderReport::warnings (outcome))
        Console::warning (warning);

    Console::report ("velorina-render: done: " + RenderReport::describeDone (outcome));
    recordOutcomes ({ outcome }, (juce::Time::getMillisecondCounterHiRes() - startTime) * 0.001);
}

// Meant to be called early in the work: a later failure can then be reported under these names,
// and printsJson() knows to keep JSON out of an audio stream. Just a bare "-" means standard
// output; "./-" is a file in the current folder.
void RenderJob::nameSingleRender (const juce::String& input, const juce::String& outputArgument)
{
    singleInput = input;
    singleToStandardOutput = outputArgument == "-";
    singleOutput = singleToStandardOutput ? juce::String ("standard output")
                                          : juce::File::getCurrentWorkingDirectory().getChildFile (outputArgument).getFullPathName();
}

void RenderJob::recordOutcomes (std::vector<RenderReport::Outcome> outcomes, double wallSeconds)
{
    recorded = std::move (outcomes);
    recordedWallSeconds = wallSeconds;
}

juce::var RenderJob::describeAsJson (const juce::String& error)
{
    // A copy, so that an entry added for a failure stays out of the recorded outcomes.
    auto outcomes = recorded;

    // A named single render that failed before recording anything still gets an entry, holding its
    // names and the error. Without a name the list stays empty and the error stands alone.
    if (outcomes.empty() && singleInput.isNotEmpty())
    {
        RenderReport::Outcome failed;
        failed.input = singleInput;
        failed.output = singleOutput;
        failed.error = error;
        outcomes.push_back (failed);
    }

    // With nothing recorded, the time runs from the job's construction.
    const auto wallSeconds = recorded.empty() ? (juce::Time::getMillisecondCounterHiRes() - creationTime) * 0.001 : recordedWallSeconds;
    return RenderReport::toJson (settingsAsJson(), outcomes, wallSeconds, error);
}

void RenderJob::run (const juce::ArgumentList& arguments, int firstArgument, const ParameterFlags::DefaultValues& defaults,
                     const juce::StringArray& extraFlags, const juce::StringArray& extraSwitches,
                     const std::function<void (RenderJob&)>& work)
{
    // Declared outside the try block so that the handler can tell a failure during construction,
    // where it is still empty, from one during the work.
    std::optional<RenderJob> job;

    try
    {
        job.emplace (arguments, firstArgument, defaults, extraFlags, extraSwitches);
        work (*job);

        if (job->printsJson())
            Console::printJson (job->describeAsJson ({}));
    }
    catch (const CommandLineValues::Failure& failure)
    {
        // Standard output carries the audio when OUT is "-"; a command line refused before its
        // flags were read still says what went wrong, with no settings.
        if (job.has_value() && job->printsJson())
            Console::printJson (job->describeAsJson (failure.message));
        else if (! job.has_value() && asksForJson (arguments, firstArgument))
            Console::printJson (RenderReport::toJson ({}, {}, 0.0, failure.message));

        // Passed on after printing, so the caller still sees the failure and can act on it.
        throw;
    }
}

bool RenderJob::printsJson() const { return wantsJson() && ! singleToStandardOutput; }

// Scans the raw arguments, for when the flags could not be parsed. A lone "-" settles it as false
// wherever it stands before "--", so the loop runs on after finding the switch: "in.wav --json -"
// gives false, "in.wav out.wav --json" true.
bool RenderJob::asksForJson (const juce::ArgumentList& arguments, int firstArgument)
{
    auto asked = false;

    for (int i = firstArgument; i < arguments.size() && arguments[i].text != "--"; ++i)
    {
        if (arguments[i].text == "-")
            return false;

        asked = asked || arguments[i].text == jsonSwitch;
    }

    return asked;
}
