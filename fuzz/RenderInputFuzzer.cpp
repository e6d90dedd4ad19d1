// Arbitrary bytes as the input of velorina-render, run in-process. On every input:
//   - the file path and standard input (a pipe) agree: the same samples, warnings and length
//     claim, or the same refusal;
//   - the render of the file either succeeds, with an output exactly as long as what the decoder
//     delivered, or fails with its file error and leaves no file behind;
//   - every output sample is finite, whatever the input holds;
//   - the WAV it streams to standard output (a pipe) has a header that never announces more
//     frames than follow it, and as many frames follow as the render of the file has.
//
// The first byte chooses the oversampling; the rest is the input, whose format the renderer tells
// by its contents.
#include "FuzzSupport.h"
#include "RenderApplication.h"
#include "commandline/CommandLineValues.h"
#include "render/AudioFileInput.h"
#include "state/OversamplingChoices.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    // Inputs that decode to more than this many samples are skipped: a long render is slow, not
    // wrong, and compressed formats can claim hours in a few bytes.
    constexpr juce::int64 longestRenderedInput = 1 << 14;
    constexpr int blockSize = 4096;
    constexpr int pipeCapacity = 1 << 20;

    const char* oversamplingWord (std::uint8_t byte)
    {
        return OversamplingChoices::choices[byte % OversamplingChoices::choices.size()].commandLineWord;
    }

    // What an input decodes to, through one path.
    struct Decoded
    {
        juce::String failure;   // the refusal, with the input's name replaced by IN
        int numChannels = 0;
        double sampleRate = 0.0;
        std::optional<juce::int64> claimedLength;
        std::vector<float> samples;   // interleaved
        juce::StringArray warnings;
        bool tooLong = false;

        juce::int64 numFrames() const { return numChannels > 0 ? (juce::int64) samples.size() / numChannels : 0; }

        bool operator== (const Decoded& other) const
        {
            return failure == other.failure && numChannels == other.numChannels && sampleRate == other.sampleRate
                && claimedLength == other.claimedLength && warnings == other.warnings
                && samples.size() == other.samples.size()
                && (samples.empty() || std::memcmp (samples.data(), other.samples.data(), samples.size() * sizeof (float)) == 0);
        }
    };

    // A message about the input, whichever path it came by: its name, and the shape of a sox
    // command (which differs between a file and a pipeline), taken out.
    juce::String withoutName (const juce::String& message, const juce::String& name)
    {
        return message.replace (name, "IN").upToFirstOccurrenceOf ("; convert it", false, false).upToFirstOccurrenceOf ("; save it", false, false);
    }

    Decoded decode (const std::function<AudioInput()>& open, const juce::String& name)
    {
        Decoded decoded;

        try
        {
            auto input = open();
            decoded.numChannels = input.numChannels;
            decoded.sampleRate = input.sampleRate;
            decoded.claimedLength = input.lengthInSamples;
            juce::AudioBuffer<float> block (input.numChannels, blockSize);

            for (;;)
            {
                const auto count = input.samples->read (block, blockSize);

                for (int i = 0; i < count; ++i)
                    for (int channel = 0; channel < input.numChannels; ++channel)
                        decoded.samples.push_back (block.getSample (channel, i));

                if (decoded.numFrames() > longestRenderedInput)
                {
                    decoded.tooLong = true;
                    return decoded;
                }

                if (count < blockSize)
                    break;
            }

            for (const auto& warning : input.samples->checkEnding())
                decoded.warnings.add (withoutName (warning, name));
        }
        catch (const CommandLineValues::Failure& failure)
        {
            decoded.failure = withoutName (failure.message, name);
        }

        return decoded;
    }

    // The bytes as standard input, through a pipe that holds them all, as `cat FILE |` gives them.
    std::optional<Decoded> decodeFromPipe (const std::uint8_t* data, std::size_t size)
    {
        int ends[2];

        if (size > (std::size_t) pipeCapacity || pipe2 (ends, O_CLOEXEC) != 0)
            return std::nullopt;

        fcntl (ends[1], F_SETPIPE_SZ, pipeCapacity);
        const auto written = write (ends[1], data, size);
        close (ends[1]);

        const auto standardInput = dup (STDIN_FILENO);
        dup2 (ends[0], STDIN_FILENO);
        close (ends[0]);

        std::optional<Decoded> decoded;

        if (written == (ssize_t) size)
            decoded = decode (openStandardInput, "standard input");

        dup2 (standardInput, STDIN_FILENO);
        close (standardInput);
        return decoded;
    }

    // What a render with OUT "-" writes to standard output, here the writing end of a pipe whose
    // other end a thread drains, and its exit code.
    std::pair<int, std::string> renderToPipe (const char* const* argv, int argc)
    {
        int ends[2];
        std::string written;

        if (pipe2 (ends, O_CLOEXEC) != 0)
            return { -1, written };

        std::thread drain ([&written, readingEnd = ends[0]] {
            char bytes[1 << 14];

            for (ssize_t got; (got = read (readingEnd, bytes, sizeof (bytes))) > 0;)
                written.append (bytes, (size_t) got);
        });

        const auto standardOutput = dup (STDOUT_FILENO);
        dup2 (ends[1], STDOUT_FILENO);
        close (ends[1]);

        const auto exitCode = runVelorinaRender (argc, argv);

        dup2 (standardOutput, STDOUT_FILENO);
        close (standardOutput);
        drain.join();
        close (ends[0]);
        return { exitCode, written };
    }

    // The data chunk of a streamed WAV: the size its header gives, and the bytes that follow it.
    std::pair<juce::uint32, size_t> dataChunkOf (const std::string& wav)
    {
        const auto data = wav.find ("data", 12);
        FuzzSupport::require (data != std::string::npos && data + 8 <= wav.size(), "a streamed WAV has a data chunk");
        return { juce::ByteOrder::littleEndianInt (wav.data() + data + 4), wav.size() - (data + 8) };
    }

    struct Rendered
    {
        juce::int64 length = 0;
        bool allFinite = true;
    };

    Rendered readOutput (const juce::File& output)
    {
        static juce::AudioFormatManager formats;

        if (formats.getNumKnownFormats() == 0)
            formats.registerBasicFormats();

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
        FuzzSupport::require (reader != nullptr, "a rendered output reads back");

        Rendered rendered;
        rendered.length = reader->lengthInSamples;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                rendered.allFinite = rendered.allFinite && std::isfinite (audio.getSample (channel, i));

        return rendered;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return -1;

    FuzzSupport::initialiseJuce();
    static const auto scratch = FuzzSupport::makeScratchFolder ("render-input");

    // A refusal may leave bytes in the pipe; the writer is gone by then, so nothing is signalled,
    // but a closed pipe must never end the run.
    std::signal (SIGPIPE, SIG_IGN);

    const auto input = scratch.getChildFile ("input");
    const auto output = scratch.getChildFile ("output.wav");
    // replaceWithData would delete the file for no bytes; an empty input is an input too.
    input.deleteFile();
    input.create();
    input.appendData (data + 1, size - 1);

    const auto fromFile = decode ([&input] { return openAudioInput (input); }, "input \"" + input.getFullPathName() + "\"");
    const auto fromPipe = decodeFromPipe (data + 1, size - 1);

    if (fromFile.tooLong || ! fromPipe.has_value() || fromPipe->tooLong)
        return -1;

    FuzzSupport::require (fromFile == *fromPipe, "the file path and standard input give the same result");

    const auto inputPath = input.getFullPathName(), outputPath = output.getFullPathName();
    const char* const argv[] { "velorina-render", inputPath.toRawUTF8(), outputPath.toRawUTF8(), "--quiet",
                               "--oversampling", oversamplingWord (data[0]) };
    const auto exitCode = runVelorinaRender ((int) std::size (argv), argv);

    FuzzSupport::require (exitCode == 0 || exitCode == CommandLineValues::fileErrorExitCode,
                          "the renderer succeeds or reports a file error");
    FuzzSupport::require ((exitCode == 0) == fromFile.failure.isEmpty(), "the render fails exactly when the decoding does");
    FuzzSupport::require ((exitCode == 0) == output.existsAsFile(), "an output exists exactly when the render succeeded");
    FuzzSupport::require (scratch.getNumberOfChildFiles (juce::File::findFiles) == (exitCode == 0 ? 2 : 1),
                          "no temporary file is left behind");

    if (exitCode == 0)
    {
        const auto rendered = readOutput (output);
        FuzzSupport::require (rendered.length == fromFile.numFrames(), "the output is as long as what the decoder delivered");
        FuzzSupport::require (rendered.allFinite, "every output sample is finite");
        output.deleteFile();

        // 32-bit float, by default.
        const char* const streamed[] { "velorina-render", inputPath.toRawUTF8(), "-", "--quiet", "--oversampling",
                                       oversamplingWord (data[0]) };
        const auto [streamExitCode, wav] = renderToPipe (streamed, (int) std::size (streamed));
        FuzzSupport::require (streamExitCode == 0, "the render to standard output succeeds as the file's did");

        const auto [announced, following] = dataChunkOf (wav);
        const auto bytesPerFrame = (size_t) fromFile.numChannels * sizeof (float);
        FuzzSupport::require (following == (size_t) fromFile.numFrames() * bytesPerFrame,
                              "the stream holds as many frames as the decoder delivered");
        FuzzSupport::require (announced == 0x7ffff000 || announced <= following,
                              "a streamed WAV's header announces no more frames than follow it");
    }

    FuzzSupport::deliverPendingMessages();
    return 0;
}
