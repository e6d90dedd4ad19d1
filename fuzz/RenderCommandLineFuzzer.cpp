// Arbitrary argument lists for velorina-render, run in-process: every command either does its job
// or fails with a usage or file error, and nothing crashes or hangs.
//
// The input is the argument list, one argument per line, as raw bytes. The run happens in a scratch folder that
// holds a short stereo WAV ("in.wav") and a mono FLAC ("mono.flac"); arguments that could name a
// path outside it (an absolute path, "~", a folder above it, also as a batch's --out-dir) and "-"
// are skipped, and whatever a command wrote is removed after it.
#include "FuzzSupport.h"
#include "RenderApplication.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    constexpr int maximumArguments = 16;

    void writeTone (const juce::File& file, int numChannels)
    {
        juce::AudioBuffer<float> tone (numChannels, 4800);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (channel, i, 0.5f * std::sin (0.03f * (float) i * (float) (channel + 1)));

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::FileOutputStream (file),
                                                                                  48000.0, (unsigned int) numChannels,
                                                                                  24, {}, 0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    juce::File prepareScratchFolder()
    {
        auto folder = FuzzSupport::makeScratchFolder ("command-line");
        writeTone (folder.getChildFile ("in.wav"), 2);
        writeTone (folder.getChildFile ("mono.flac"), 1);
        folder.setAsCurrentWorkingDirectory();
        return folder;
    }

    bool staysInScratchFolder (const std::string& argument)
    {
        return argument.find ('/') == std::string::npos && argument.find ("..") == std::string::npos
            && (argument.empty() || argument[0] != '~');
    }

    // "-" reads standard input or writes standard output, which belong to the fuzzer, not to an input.
    bool leavesStandardStreamsAlone (const std::string& argument)
    {
        return argument != "-";
    }

    void removeWhatTheCommandWrote (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto name = entry.getFile().getFileName();

            if (name != "in.wav" && name != "mono.flac")
                entry.getFile().deleteRecursively();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::initialiseJuce();
    static const auto scratch = prepareScratchFolder();

    // The raw bytes, as a shell would hand them over: malformed UTF-8 included.
    std::vector<std::string> arguments { "velorina-render" };
    const auto* text = reinterpret_cast<const char*> (data);

    for (const auto* lineStart = text; lineStart < text + size;)
    {
        const auto* lineEnd = std::find (lineStart, text + size, '\n');
        arguments.emplace_back (lineStart, lineEnd);
        lineStart = lineEnd + 1;
    }

    if ((int) arguments.size() > maximumArguments + 1)
        return -1;

    std::vector<const char*> argv;

    for (const auto& argument : arguments)
    {
        if (! staysInScratchFolder (argument) || ! leavesStandardStreamsAlone (argument))
            return -1;

        argv.push_back (argument.c_str());
    }

    const auto exitCode = runVelorinaRender ((int) argv.size(), argv.data());
    FuzzSupport::require (exitCode == 0 || exitCode == 1 || exitCode == 2, "a command succeeds or reports a usage or file error");

    removeWhatTheCommandWrote (scratch);
    FuzzSupport::deliverPendingMessages();
    return 0;
}
