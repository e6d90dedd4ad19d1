/*
 * Turns a command line into finished renders. The constructor parses the flags and sets the
 * parameters on the job's own processor. runSingle uses that processor and does all the reporting,
 * while render sets the same values on a fresh one; both end in renderThrough, which joins the
 * renderer and the quantiser and commits the output last.
 */
#include "RenderJob.h"
#include "Console.h"
#include "Interruption.h"
#include "OfflineRenderer.h"
#include "OutputQuantiser.h"
#include "TerminalProgress.h"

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

    juce::String describeInput (const AudioInput& input)
    {
        // The length is empty for an input that only shows it at its end. Otherwise 66150 samples
        // at 44100 Hz read as 1.50 s.
        const auto length = input.lengthInSamples.has_value()
            ? juce::String ((double) *input.lengthInSamples / input.sampleRate, 2) + " s"
            : juce::String ("length not known");

        return input.name + " (" + (input.numChannels == 1 ? "mono" : "stereo") + ", "
            + CommandLineValues::formatNumber (input.sampleRate) + " Hz, " + length + ")";
    }

    // Every flag that takes a value. A command's extra ones are added here so that a single parse
    // covers them all; switches, which take none, are listed apart below.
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
    : flags (arguments, firstArgument, jobFlags (extraFlags), jobSwitches (extraSwitches))
{
    formats.registerBasicFormats();
    // The values are kept as well as set, so that render can give them to other processors without
    // parsing again.
    parameterValues = ParameterFlags::parse (processor.parameters, flags, defaults);
    ParameterFlags::set (processor.parameters, parameterValues);

    const auto block = flags.getValue (blockFlag);
    blockSize = block.has_value() ? CommandLineValues::parseInteger (blockFlag, *block, 1, maximumBlockSize)
                                  : defaultBlockSize;

    // Parsed here only for its check, so that a bad value ends the command before any output is
    // opened. The result is dropped; wantsDither reads the flag again once the format is known.
    if (const auto dither = flags.getValue (ditherFlag))
        CommandLineValues::parseOnOff (ditherFlag, *dither);
}

// Called without a job, so the parameters' ranges are read from a processor made just for this
// text. Commands with their own defaults pass them in, and the help then shows those.
juce::String RenderJob::describeFlags (const ParameterFlags::DefaultValues& defaults)
{
    VelorinaAudioProcessor processorForRanges;

    // clang-format off
    return ParameterFlags::describe (processorForRanges.parameters, defaults)
         + CommandLineValues::helpLine (juce::String (blockFlag) + " N", "samples per processing block: 1 to " + juce::String (maximumBlockSize)
                                                       + " (default " + juce::String (defaultBlockSize) + ")")
         + describeOutputFormats()
         + CommandLineValues::helpLine (juce::String (ditherFlag) + " on|off", "TPDF dither of +-1 step of the last bit before integer")
         + CommandLineValues::helpLine ("", "output (default: on for 16-bit output, off for 24-bit; float is")
         + CommandLineValues::helpLine ("", "never dithered). Clipped samples of integer output are counted")
         + CommandLineValues::helpLine ("", "and reported in a warning")
         + CommandLineValues::helpLine (jsonSwitch, "print the summary (a batch's table too) as JSON on standard")
         + CommandLineValues::helpLine ("", "output instead, not with OUT -: { \"settings\", \"files\": [ one")
         + CommandLineValues::helpLine ("", "object per file: input, output, ok, levels in dBFS, clipped")
         + CommandLineValues::helpLine ("", "samples, warnings ... or error ], \"summary\" }")
         + CommandLineValues::helpLine (quietSwitch, "print only errors and warnings (on standard error)");
    // clang-format on
}

// An explicit flag wins over the default, which depends on the bit depth: on for 16 bits, off for
// 24.
bool RenderJob::wantsDither (const OutputFormatChoice& format) const
{
    if (const auto dither = flags.getValue (ditherFlag))
        return CommandLineValues::parseOnOff (ditherFlag, *dither);

    return format.bitsPerSample <= largestDitheredByDefault;
}

// A null output stands for standard output, which has no file name to choose a format by.
OutputFormatChoice RenderJob::chooseFormat (const juce::File* output)
{
    const auto bits = flags.getValue (bitsFlag);
    const auto format = output != nullptr ? chooseOutputFormat (*output, bits, formats)
                                          : chooseStandardOutputFormat (bits, formats);

    // Without the flag a 32-bit float format gets false from wantsDither, so this refuses only an
    // explicit on and not a plain float render.
    if (format.isFloat() && wantsDither (format))
        CommandLineValues::failUsage ("--dither on needs integer output (16 or 24-bit): " + format.description
                                      + " keeps every sample as it is rendered");
    return format;
}

// Makes a new processor for each call, so no filter or oversampling state is carried from one file
// to the next and the job's own processor is not touched.
RenderReport::Outcome RenderJob::render (AudioInput& input, RenderOutput& output, const OutputFormatChoice& format,
                                         const std::function<bool (juce::int64)>& keepGoing) const
{
    VelorinaAudioProcessor processorOfItsOwn;
    ParameterFlags::set (processorOfItsOwn.parameters, parameterValues);
    return renderThrough (processorOfItsOwn, input, output, format, keepGoing);
}

RenderReport::Outcome RenderJob::renderThrough (VelorinaAudioProcessor& processorToUse, AudioInput& input, RenderOutput& output,
                                                const OutputFormatChoice& format,
                                                const std::function<bool (juce::int64)>& keepGoing) const
{
    // Constructing the renderer prepares the processor and completes its oversampling switch, so
    // the parameters must have been set before this line, as the constructor and render both do.
    OfflineRenderer renderer (processorToUse, input.numChannels, input.sampleRate, blockSize);
    // 0 bits make the quantiser pass float samples through unchanged. The block size given here is
    // also the renderer's, which keeps each block within the quantiser's buffers.
    OutputQuantiser quantiser (format.isFloat() ? 0 : format.bitsPerSample, wantsDither (format), input.numChannels, blockSize);

    RenderReport::Outcome outcome;
    outcome.report = renderer.render (*input.samples, output.getWriter(), quantiser, keepGoing);
    // Asked after the render, because how an input ends is known only when it has been read.
    outcome.inputWarnings = input.samples->checkEnding();
    outcome.outputBits = format.isFloat() ? 0 : format.bitsPerSample;
    outcome.sampleRate = input.sampleRate;
    outcome.numChannels = input.numChannels;
    // Last on purpose: a render that fails leaves this function earlier, so its output is not
    // committed. The length comes from the report, as the input's own may be unknown.
    output.commit (outcome.report.lengthInSamples);
    return outcome;
}

// Both texts are read back from the processor and not from the command line, so they include the
// parameters that were left at their defaults.
juce::String RenderJob::summariseSettings() { return ParameterFlags::summarise (processor.parameters); }
juce::var RenderJob::settingsAsJson() { return ParameterFlags::toJson (processor.parameters); }

// Takes over the input. An outputArgument of "-" means standard output, and inputFile is null when
// the input does not come from a file.
void RenderJob::runSingle (AudioInput input, const juce::String& outputArgument, const juce::File* inputFile)
{
    const auto toStandardOutput = outputArgument == "-";

    if (toStandardOutput && wantsJson())
        CommandLineValues::failUsage ("--json prints on standard output, which carries the audio when OUT is \"-\"; "
                                      "give an output file, or leave out --json");

    // Set before the first report. With the audio on standard output, reports move to standard
    // error so that no text gets in between the samples; --quiet and --json turn them off.
    Console::setReports (isQuiet() || wantsJson() ? Console::Reports::none
                             : toStandardOutput   ? Console::Reports::toStandardError
                                                  : Console::Reports::toStandardOutput);

    // For "-" this would name a file of that name in the current directory, so each use below is
    // guarded by toStandardOutput.
    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (outputArgument);
    const auto target = toStandardOutput ? juce::File() : checkOutputLocation (outputFile, inputFile);
    // Chosen before the output is created, so a format or dither that is refused leaves no output
    // begun.
    const auto format = chooseFormat (toStandardOutput ? nullptr : &outputFile);

    std::unique_ptr<RenderOutput> output;

    if (toStandardOutput)
        output = std::make_unique<StandardOutput> (format, input.sampleRate, input.numChannels, input.lengthInSamples);
    else
        output = std::make_unique<AudioFileOutput> (target, format, input.sampleRate, input.numChannels);

    const auto outputName = toStandardOutput ? juce::String ("standard output") : outputFile.getFullPathName();
    Console::report ("velorina-render: " + describeInput (input) + " -> " + outputName + " (" + format.description
                     + ") with " + summariseSettings());

    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    TerminalProgress progress;
    const auto length = input.lengthInSamples;
    const auto sampleRate = input.sampleRate;

    auto outcome = renderThrough (processor, input, *output, format, [&] (juce::int64 done) {
        // An empty input counts as fully done, which also avoids dividing by 0. When the length is
        // unknown the time rendered is shown instead: 88200 samples at 44100 Hz are 2 seconds.
        if (length.has_value())
            progress.update (*length > 0 ? (double) done / (double) *length : 1.0);
        else
            progress.updateSeconds ((double) done / sampleRate);

        // The signal handler only stores the signal's number; the render stops because this
        // returns false after the block in hand.
        return ! ScopedInterruptHandler::requested();
    });

    progress.finish();
    // renderThrough does not know the names, so they are filled in before the warnings, the report
    // and the JSON are made from the outcome.
    outcome.input = input.name;
    outcome.output = outputName;

    for (const auto& warning : RenderReport::warnings (outcome))
        Console::warning (warning);

    Console::report ("velorina-render: done: " + RenderReport::describeDone (outcome));

    // A single render is printed as a list of one file, the same form that a batch uses. The time
    // runs from just before the render, so it includes the commit.
    if (wantsJson())
        Console::printJson (RenderReport::toJson (settingsAsJson(), { outcome },
                                                  (juce::Time::getMillisecondCounterHiRes() - startTime) * 0.001));
}
