#include "RenderJob.h"
#include "AudioFileOutput.h"
#include "OfflineRenderer.h"
#include "TerminalProgress.h"

namespace
{
    constexpr const char* blockFlag = "--block";
    constexpr const char* bitsFlag = "--bits";
    constexpr int defaultBlockSize = 512;
    constexpr int maximumBlockSize = 65536;

    juce::String describeSource (const RenderJob::Source& source)
    {
        return source.name + " (" + (source.numChannels == 1 ? "mono" : "stereo") + ", "
             + CommandLineValues::formatNumber (source.sampleRate) + " Hz, "
             + juce::String ((double) source.lengthInSamples / source.sampleRate, 2) + " s)";
    }

    juce::String describeReport (const OfflineRenderer::Report& report, double seconds)
    {
        const auto realTimeFactor = report.processingSeconds > 0.0 ? seconds / report.processingSeconds : 0.0;

        return "input peak " + SignalLevels::toDecibelText (report.input.getPeak())
             + ", RMS " + SignalLevels::toDecibelText (report.input.getRms())
             + "; output peak " + SignalLevels::toDecibelText (report.output.getPeak())
             + ", RMS " + SignalLevels::toDecibelText (report.output.getRms())
             + "; oversampling " + (report.oversamplingFactor > 1 ? juce::String (report.oversamplingFactor) + "x" : "off")
             + ", latency " + juce::String (report.latencySamples) + " samples"
             + "; " + juce::String (realTimeFactor, 1) + "x real time";
    }
}

RenderJob::RenderJob (const juce::ArgumentList& arguments, int firstArgument, const ParameterFlags::DefaultValues& defaults)
    : flags (arguments, firstArgument, getFlagNames())
{
    formats.registerBasicFormats();
    ParameterFlags::apply (processor.parameters, flags, defaults);

    const auto block = flags.getValue (blockFlag);
    blockSize = block.has_value() ? CommandLineValues::parseInteger (blockFlag, *block, 1, maximumBlockSize)
                                  : defaultBlockSize;
}

juce::StringArray RenderJob::getFlagNames()
{
    auto names = ParameterFlags::getFlagNames();
    names.addArray ({ blockFlag, bitsFlag });
    return names;
}

juce::String RenderJob::describeFlags (const ParameterFlags::DefaultValues& defaults)
{
    VelorinaAudioProcessor processorForRanges;

    return ParameterFlags::describe (processorForRanges.parameters, defaults)
         + CommandLineValues::helpLine (juce::String (blockFlag) + " N", "samples per processing block: 1 to " + juce::String (maximumBlockSize)
                                                       + " (default " + juce::String (defaultBlockSize) + ")")
         + describeOutputFormats();
}

void RenderJob::run (Source source, const juce::File& output)
{
    const auto target = checkOutputLocation (output, source.file);
    const auto format = chooseOutputFormat (output, flags.getValue (bitsFlag), formats);

    OfflineRenderer renderer (processor, source.numChannels, source.sampleRate, blockSize);

    std::cout << "velorina-render: " << describeSource (source) << " -> " << output.getFullPathName()
              << " (" << format.description << ") with " << ParameterFlags::summarise (processor.parameters)
              << std::endl;

    TerminalProgress progress;
    AudioFileOutput file (target, format, source.sampleRate, source.numChannels);
    const auto report = renderer.render (source.audio, source.lengthInSamples, file.getWriter(),
                                         [&progress] (double fractionDone) { return progress.update (fractionDone); });
    progress.finish();
    file.commit (source.lengthInSamples, formats);

    std::cout << "velorina-render: done: "
              << describeReport (report, (double) source.lengthInSamples / source.sampleRate) << std::endl;
}
