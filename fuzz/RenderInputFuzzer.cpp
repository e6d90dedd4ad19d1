// Arbitrary bytes as the input file of velorina-render, run in-process: it either renders (and then
// the output exists) or fails with its file error, and it never crashes or hangs.
//
// The first byte chooses the file's extension and the oversampling; the rest is the file.
#include "AudioFileInput.h"
#include "FuzzSupport.h"
#include "RenderApplication.h"

#include <iterator>

namespace
{
    // Inputs that decode to more than this many samples are skipped: a long render is slow, not
    // wrong, and the renderer's length check is what the limit rests on.
    constexpr juce::int64 longestRenderedInput = 1 << 18;

    const char* const extensions[] { ".wav", ".aiff", ".flac" };
    const char* const oversamplingChoices[] { "off", "4", "8", "16" };

    bool decodesToAtMost (const juce::File& file, juce::int64 samples)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // As the renderer opens it: every format is tried, whatever the extension says.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::FileInputStream> (file)));
        return reader == nullptr || lengthHeldByFile (*reader, file) <= samples;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return -1;

    FuzzSupport::initialiseJuce();
    static const auto scratch = FuzzSupport::makeScratchFolder ("render-input");

    scratch.deleteRecursively();
    scratch.createDirectory();
    const auto input = scratch.getChildFile (juce::String ("input") + extensions[(data[0] & 3) % 3]);
    const auto output = scratch.getChildFile ("output.wav");
    input.replaceWithData (data + 1, size - 1);

    if (! decodesToAtMost (input, longestRenderedInput))
        return -1;

    const auto inputPath = input.getFullPathName(), outputPath = output.getFullPathName();
    const char* const argv[] { "velorina-render", inputPath.toRawUTF8(), outputPath.toRawUTF8(),
                               "--oversampling", oversamplingChoices[(data[0] >> 2) & 3] };
    const auto exitCode = runVelorinaRender ((int) std::size (argv), argv);

    FuzzSupport::require (exitCode == 0 || exitCode == 1, "the renderer succeeds or reports a file error");
    FuzzSupport::require ((exitCode == 0) == output.existsAsFile(), "an output exists exactly when the render succeeded");
    FuzzSupport::require (scratch.getNumberOfChildFiles (juce::File::findFiles) <= 2, "no temporary file is left behind");

    FuzzSupport::deliverPendingMessages();
    return 0;
}
