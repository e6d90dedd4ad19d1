#include "support/AudioFiles.h"
#include "support/RendererProcess.h"
#include "support/ShellScript.h"

#include <gtest/gtest.h>

#include <cstring>

// "-" as IN and OUT: WAV through pipes, which cannot seek, with every message on standard error.
// Run in bash pipelines with the real sox, as a user runs them.
namespace
{
    using namespace AudioFiles;

    constexpr double sampleRate = 48000.0;
    constexpr int length = 12345;
    constexpr char dataChunk[] = "data";

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::numeric_limits<float>::infinity();

        float largest = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }

    // The same WAV file with the data chunk's size (and the RIFF size) replaced, as streams write
    // them when they do not know their length.
    void writeWithDataSize (const juce::File& source, const juce::File& target, juce::uint32 dataSize)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (source.loadFileAsData (bytes));
        auto* begin = static_cast<char*> (bytes.getData());
        const auto data = std::search (begin, begin + bytes.getSize(), dataChunk, dataChunk + 4) - begin;
        ASSERT_LT (data + 8, (std::ptrdiff_t) bytes.getSize());
        const auto stored = juce::ByteOrder::swapIfBigEndian (dataSize);
        bytes.copyFrom (&stored, data + 4, 4);
        bytes.copyFrom (&stored, 4, 4);
        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
    }
}

TEST (RenderPipe, TheSoxPipelineOfTheHelpWorksEndToEnd)
{
    const auto folder = makeTestFolder();
    writeAudio (folder.getChildFile ("in.flac"), makeSines (2, length, sampleRate, 0.5f), sampleRate, 24);

    const auto piped = ShellScript::run ("sox in.flac -t wav - | \"$R\" - - --saturation 5 --intensity 60 --oversampling 4"
                                         " | sox -t wav - out.flac",
                                         folder);
    ASSERT_EQ (piped.exitCode, 0) << piped.standardError;

    // The messages went to standard error, so sox read nothing but WAV.
    EXPECT_TRUE (piped.standardError.contains ("velorina-render: standard input (stereo, 48000 Hz, 0.26 s) -> standard output "
                                               "(32-bit float WAV)"))
        << piped.standardError;
    EXPECT_TRUE (piped.standardError.contains ("velorina-render: done: ")) << piped.standardError;
    EXPECT_FALSE (piped.standardError.contains ("WARN")) << piped.standardError;

    const auto direct = ShellScript::run ("\"$R\" in.flac direct.wav --quiet --saturation 5 --intensity 60 --oversampling 4", folder);
    ASSERT_EQ (direct.exitCode, 0) << direct.standardError;

    // sox writes 24-bit FLAC from the float stream, dithering by a step of 24 bits at most.
    EXPECT_LT (largestDifference (readAudio (folder.getChildFile ("out.flac")).audio,
                                  readAudio (folder.getChildFile ("direct.wav")).audio),
               1.0e-6f);
}

// A stream's header may give its length, or not (0, 0xFFFFFFFF, or sox's 0x7ffff000): either way
// the render has the stream's length and the samples a render of the file has, read through
// `cat` so that nothing can seek. Standard output gets a header announcing the length, where known.
TEST (RenderPipe, ReadsAndWritesStreamsOfKnownAndUnknownLength)
{
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    writeAudio (input, makeSines (2, length, sampleRate, 0.5f), sampleRate, 16);

    ASSERT_EQ (ShellScript::run ("\"$R\" in.wav reference.wav --quiet --saturation 4 --oversampling 16", folder).exitCode, 0);
    const auto reference = readAudio (folder.getChildFile ("reference.wav")).audio;

    const juce::uint32 headerSizes[] { (juce::uint32) length * 4, 0, 0xffffffff, 0x7ffff000 };

    for (const auto size : headerSizes)
    {
        SCOPED_TRACE ("data size " + juce::String::toHexString ((juce::int64) size));
        writeWithDataSize (input, folder.getChildFile ("stream.wav"), size);

        const auto toFile = ShellScript::run ("cat stream.wav | \"$R\" - file.wav --saturation 4 --oversampling 16", folder);
        ASSERT_EQ (toFile.exitCode, 0) << toFile.standardError;
        EXPECT_EQ (largestDifference (readAudio (folder.getChildFile ("file.wav")).audio, reference), 0.0f);

        const auto toPipe = ShellScript::run ("cat stream.wav | \"$R\" - - --saturation 4 --oversampling 16 | tee piped.wav"
                                              " | sox -t wav - -n stat 2>&1 | grep 'Samples read'",
                                              folder);
        ASSERT_EQ (toPipe.exitCode, 0) << toPipe.standardError;
        EXPECT_TRUE (toPipe.outputText().contains (juce::String (length * 2))) << toPipe.outputText();

        const auto knownLength = size == (juce::uint32) length * 4;
        juce::MemoryBlock piped;
        folder.getChildFile ("piped.wav").loadFileAsData (piped);
        const auto* bytes = static_cast<const char*> (piped.getData());
        const auto data = std::search (bytes, bytes + piped.getSize(), dataChunk, dataChunk + 4) - bytes;
        ASSERT_LT (data + 8, (std::ptrdiff_t) piped.getSize());
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + data + 4), knownLength ? (juce::uint32) length * 8 : 0x7ffff000u);
        EXPECT_EQ ((juce::int64) piped.getSize() - (data + 8), (juce::int64) length * 8);

        if (knownLength)
        {
            EXPECT_EQ (largestDifference (readAudio (folder.getChildFile ("piped.wav")).audio, reference), 0.0f);
        }
    }

    // A stream cut short of the length its header announced renders what came, and says so.
    const auto cut = ShellScript::run ("head -c 20000 in.wav | \"$R\" - cut.wav --quiet", folder);
    EXPECT_EQ (cut.exitCode, 0) << cut.standardError;
    EXPECT_TRUE (cut.standardError.contains ("warning: standard input ended after ")) << cut.standardError;
    EXPECT_TRUE (cut.standardError.contains ("before the " + juce::String (length) + " its header claims")) << cut.standardError;
    const auto cutLength = readAudio (folder.getChildFile ("cut.wav")).audio.getNumSamples();
    EXPECT_GT (cutLength, 4900);
    EXPECT_LT (cutLength, 5000);
}

// Whatever can only be read once, in order (a pipe on standard input, a FIFO, a process
// substitution), gives exactly the render of the file itself, in every format the renderer reads.
TEST (RenderPipe, EveryFormatRendersFromAPipeAFifoAndAProcessSubstitutionAsFromItsFile)
{
    const auto folder = makeTestFolder();
    const juce::StringArray inputs { "in.wav", "in.aiff", "in.flac", "in.ogg" };

    for (const auto& name : inputs)
        writeAudio (folder.getChildFile (name), makeSines (2, length, sampleRate, 0.5f), sampleRate, name.endsWith (".ogg") ? 32 : 24);

    const juce::String setting = " --quiet --saturation 5 --intensity 80 --oversampling 8";
    const char* const pathScripts[] {
        "cat IN | \"$R\" - piped.wav",
        "rm -f fifo && mkfifo fifo && { cat IN > fifo & } && \"$R\" fifo piped.wav",
        "\"$R\" <(cat IN) piped.wav",
    };

    for (const auto& name : inputs)
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (ShellScript::run ("\"$R\" " + name + " direct.wav" + setting, folder).exitCode, 0);
        const auto direct = readAudio (folder.getChildFile ("direct.wav")).audio;
        ASSERT_EQ (direct.getNumSamples(), length);

        for (const auto* script : pathScripts)
        {
            SCOPED_TRACE (script);
            const auto result = ShellScript::run (juce::String (script).replace ("IN", name) + setting, folder);
            ASSERT_EQ (result.exitCode, 0) << result.standardError;
            EXPECT_TRUE (result.standardError.isEmpty()) << result.standardError;
            EXPECT_EQ (largestDifference (readAudio (folder.getChildFile ("piped.wav")).audio, direct), 0.0f);
        }
    }
}

TEST (RenderPipe, RefusesWhatAPipeCannotCarry)
{
    const auto folder = makeTestFolder();
    writeAudio (folder.getChildFile ("in.flac"), makeSines (1, 1000, sampleRate, 0.5f), sampleRate, 16);

    struct Case
    {
        const char* script;
        int exitCode;
        const char* message;
    };

    const Case cases[] {
        { "\"$R\" - out.wav < /dev/null", 1, "standard input is empty; accepted: WAV, AIFF, FLAC and Ogg Vorbis" },
        { "sox in.flac -t wav -e u-law - | \"$R\" - out.wav", 1,
          "standard input holds WAV audio of \xc2\xb5-law samples, which are not supported; accepted WAV samples are" },
        { "\"$R\" in.flac - --json | cat", 2, "--json prints on standard output, which carries the audio when OUT is \"-\"" },
        { "\"$R\" in.flac - --bits 8 | cat", 2, "accepted 16, 24 or 32" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        const auto result = ShellScript::run (c.script, folder);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.standardError;
        EXPECT_TRUE (result.standardError.contains (c.message)) << result.standardError;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }

    // A reader that goes away early is a failed write, not a silent success. The render is longer
    // than a pipe holds, so the renderer cannot have written it all before the reader leaves.
    writeAudio (folder.getChildFile ("long.flac"), makeSines (1, (int) sampleRate * 2, sampleRate, 0.5f), sampleRate, 16);
    const auto closed = ShellScript::run ("\"$R\" long.flac - | head -c 100 > /dev/null", folder);
    EXPECT_EQ (closed.exitCode, 1) << closed.standardError;
    EXPECT_TRUE (closed.standardError.contains ("the reading end of the pipe closed?")) << closed.standardError;
}

// A signal that asks to stop ends a render that waits for more of its input wherever the input
// stands: before its first sample, or after a whole number of blocks with no latency to make up,
// where no block is left to process once the wait ends. Either way the render exits with the
// signal's code and leaves no file behind, instead of taking the wait's end for the input's.
TEST (RenderPipe, ASignalWhileTheInputPausesStopsTheRenderWhereverTheInputStands)
{
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    writeAudio (input, makeSines (1, 48000, sampleRate, 0.5f), sampleRate, 16);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto samplesStart = std::search (begin, begin + bytes.getSize(), dataChunk, dataChunk + 4) - begin + 8;
    constexpr int blockSize = 1000, bytesPerFrame = 2;

    for (const auto framesSent : { 0, 4 * blockSize })
    {
        SCOPED_TRACE (framesSent);
        // The render has begun once its temporary file is there; the pause after that lets it
        // process every block that came before the signal finds it waiting.
        const auto result = ShellScript::run (
            "set -m; rm -f fifo; mkfifo fifo; { head -c " + juce::String (samplesStart + bytesPerFrame * framesSent)
                + " in.wav; sleep 30; } > fifo & writer=$!; \"$R\" fifo out.wav --oversampling off --block "
                + juce::String (blockSize) + " --quiet 2> err.txt & pid=$!;"
                                             " for i in $(seq 1000); do ls -A | grep -q _temp && break; sleep 0.01; done; sleep 0.3;"
                                             " kill -INT $pid; wait $pid; echo $?; kill -- -$writer 2>/dev/null; rm fifo",
            folder);
        const auto messages = folder.getChildFile ("err.txt").loadFileAsString();
        EXPECT_EQ (result.outputText().trim(), "130") << messages;
        EXPECT_TRUE (messages.contains ("error: interrupted by SIGINT")) << messages;
        EXPECT_EQ (filesBelow (folder).joinIntoString (" "), "err.txt in.wav") << "a file was left behind";
    }
}
