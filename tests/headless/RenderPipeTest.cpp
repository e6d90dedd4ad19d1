#include "commandline/Interruption.h"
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
// `cat` so that nothing can seek. A WAV streamed to standard output announces no length, which it
// could not keep were the input shorter than it claims (sox's 0x7ffff000, which sox and the others
// read to the end); redirected to a file, it gets the exact length at the end.
TEST (RenderPipe, ReadsAndWritesStreamsOfKnownAndUnknownLength)
{
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    writeAudio (input, makeSines (2, length, sampleRate, 0.5f), sampleRate, 16);

    ASSERT_EQ (ShellScript::run ("\"$R\" in.wav reference.wav --quiet --saturation 4 --oversampling 16", folder).exitCode, 0);
    const auto reference = readAudio (folder.getChildFile ("reference.wav")).audio;

    // The data size in a streamed WAV's header, and the bytes that follow it.
    const auto dataSizeAndBytes = [&folder] (const char* name) {
        juce::MemoryBlock piped;
        folder.getChildFile (name).loadFileAsData (piped);
        const auto* bytes = static_cast<const char*> (piped.getData());
        const auto data = std::search (bytes, bytes + piped.getSize(), dataChunk, dataChunk + 4) - bytes;
        return data + 8 <= (std::ptrdiff_t) piped.getSize()
            ? std::make_pair ((juce::int64) juce::ByteOrder::littleEndianInt (bytes + data + 4), (juce::int64) piped.getSize() - (data + 8))
            : std::make_pair ((juce::int64) -1, (juce::int64) -1);
    };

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
        EXPECT_EQ (dataSizeAndBytes ("piped.wav"), std::make_pair ((juce::int64) 0x7ffff000, (juce::int64) length * 8));

        const auto redirected = ShellScript::run ("cat stream.wav | \"$R\" - - --saturation 4 --oversampling 16 > redirected.wav", folder);
        ASSERT_EQ (redirected.exitCode, 0) << redirected.standardError;
        EXPECT_EQ (dataSizeAndBytes ("redirected.wav"), std::make_pair ((juce::int64) length * 8, (juce::int64) length * 8));
        EXPECT_EQ (largestDifference (readAudio (folder.getChildFile ("redirected.wav")).audio, reference), 0.0f);
    }

    // A stream cut short of the length its header announced renders what came, and says so; the
    // WAV it streams on announces nothing of the length claimed.
    const auto cut = ShellScript::run ("head -c 20000 in.wav | \"$R\" - cut.wav --quiet", folder);
    EXPECT_EQ (cut.exitCode, 0) << cut.standardError;
    EXPECT_TRUE (cut.standardError.contains ("warning: standard input ended after ")) << cut.standardError;
    EXPECT_TRUE (cut.standardError.contains ("before the " + juce::String (length) + " its header claims")) << cut.standardError;
    const auto cutLength = readAudio (folder.getChildFile ("cut.wav")).audio.getNumSamples();
    EXPECT_GT (cutLength, 4900);
    EXPECT_LT (cutLength, 5000);

    const auto piped = ShellScript::run ("head -c 20000 in.wav | \"$R\" - - | cat > cut-piped.wav", folder);
    EXPECT_EQ (piped.exitCode, 0) << piped.standardError;
    EXPECT_EQ (dataSizeAndBytes ("cut-piped.wav"), std::make_pair ((juce::int64) 0x7ffff000, (juce::int64) cutLength * 8));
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
        { "\"$R\" - out.wav <&-", 1, "standard input is closed; \"-\" as IN reads audio piped in" },
        { "\"$R\" - out.wav 0> written.txt", 1, "standard input is not open for reading" },
        { "\"$R\" in.flac - >&-", 1, "standard output is closed; \"-\" as OUT writes WAV audio into a pipe or a file" },
        { "\"$R\" in.flac - 1< in.flac", 1, "standard output is not open for writing" },
        { "rm -f fifo.flac; mkfifo fifo.flac; \"$R\" in.flac fifo.flac; code=$?; test -p fifo.flac && exit $code", 1,
          "fifo.flac\" is a FIFO, which is written in order as a stream, and only WAV can be: give it a name ending in .wav" },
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

// A FIFO named as a WAV file is written into as standard output is (sox is told its type, as it
// cannot look at a FIFO's first bytes and go back), and stays a FIFO; so is a
// device. A signal that asks to stop ends the render within a moment whatever the output does:
// while a FIFO waits for its reader, and while the reader of a pipe stalls and the pipe is full.
TEST (RenderPipe, StreamsIntoAFifoOrADeviceAndStopsOnASignalWhileItsReaderStalls)
{
    const auto folder = makeTestFolder();
    writeAudio (folder.getChildFile ("in.flac"), makeSines (2, length, sampleRate, 0.5f), sampleRate, 16);
    writeAudio (folder.getChildFile ("long.flac"), makeSines (2, 30 * (int) sampleRate, sampleRate, 0.5f), sampleRate, 16);

    const auto fifo = ShellScript::run ("mkfifo out.wav; sox -t wav out.wav -n stat 2> stat.txt & \"$R\" in.flac out.wav --quiet || exit 3;"
                                        " wait; grep 'Samples read' stat.txt; test -p out.wav",
                                        folder);
    EXPECT_EQ (fifo.exitCode, 0) << fifo.standardError;
    EXPECT_TRUE (fifo.outputText().contains (juce::String (length * 2))) << fifo.outputText();

    // A device node of the null device, where one can be made.
    const auto device = ShellScript::run ("mknod null.wav c 1 3 2> /dev/null || exit 0; \"$R\" in.flac null.wav --quiet && test -c null.wav"
                                          " && rm null.wav",
                                          folder);
    EXPECT_EQ (device.exitCode, 0) << device.standardError;

    const auto waiting = ShellScript::run ("rm -f out.wav; mkfifo out.wav; timeout --preserve-status -s TERM 0.3 \"$R\" in.flac out.wav;"
                                           " echo $?; test -p out.wav",
                                           folder);
    EXPECT_EQ (waiting.exitCode, 0);
    EXPECT_EQ (waiting.outputText().trim(), "143") << waiting.standardError;
    EXPECT_TRUE (waiting.standardError.contains ("error: interrupted by SIGTERM; nothing was written")) << waiting.standardError;

    // The reader takes the first bytes and then reads no more; once it has them, the render is
    // writing, and soon waits on the full pipe. It must stop with the signal's code while the
    // reader still stalls (the bound of 20 s only ends a render that does not).
    for (const auto* signal : { "TERM", "INT", "HUP" })
    {
        SCOPED_TRACE (signal);
        const auto stalled = ShellScript::run (juce::String ("set -m; rm -f pipe got; mkfifo pipe;"
                                                             " { head -c 1000 > got; sleep 1000; } < pipe & reader=$!;"
                                                             " \"$R\" long.flac - > pipe 2> err.txt & pid=$!;"
                                                             " for i in $(seq 2000); do [ \"$(stat -c %s got 2>/dev/null)\" = 1000 ] && break; sleep 0.01; done;"
                                                             " kill -SIGNAL $pid; timeout 20 tail --pid=$pid -f /dev/null; wait $pid; echo $?;"
                                                             " kill -- -$reader")
                                                   .replace ("SIGNAL", signal),
                                               folder);
        const auto messages = folder.getChildFile ("err.txt").loadFileAsString();
        EXPECT_EQ (stalled.outputText().trim(), juce::String (juce::String (signal) == "TERM" ? 143 : juce::String (signal) == "INT" ? 130
                                                                                                                                     : 129))
            << messages;
        EXPECT_TRUE (messages.contains (juce::String ("error: interrupted by SIG") + signal)) << messages;
    }
}

// A signal that asks to stop ends a render that waits for more of its input wherever the input
// stands: before its first sample, or after a whole number of blocks with no latency to make up,
// where no block is left to process once the wait ends. Either way the render exits with the
// signal's code and leaves no file behind, instead of taking the wait's end for the input's. So
// does every other signal that ends a program by default; a fault (here one sent from outside)
// removes the temporary file and ends the renderer by its signal, as it would have.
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

    struct Case
    {
        const char* signal;
        int framesSent;
        int exitCode;   // as the shell reports it: 128 + the signal's number
        bool stopped;   // by the renderer, with its message; else ended by the signal
    };

    const Case cases[] {
        { "INT", 0, 130, true },
        { "INT", 4 * blockSize, 130, true },
        { "USR1", 4 * blockSize, 138, true },
        { "ALRM", 4 * blockSize, 142, true },
        { "PIPE", 4 * blockSize, 141, true },
        { "RTMIN", 4 * blockSize, 162, true },
        { "SEGV", 4 * blockSize, 139, false },
    };

    for (const auto& c : cases)
    {
        // A sanitizer's build leaves its faults to the sanitizer.
        if (! c.stopped && ! ScopedInterruptHandler::handlesFaults)
            continue;

        SCOPED_TRACE (juce::String ("SIG") + c.signal + " after " + juce::String (c.framesSent) + " frames");
        // The render has begun once its temporary file is there; the pause after that lets it
        // process every block that came before the signal finds it waiting.
        const auto result = ShellScript::run (
            "set -m; ulimit -c 0; rm -f fifo; mkfifo fifo; { head -c " + juce::String (samplesStart + bytesPerFrame * c.framesSent)
                + " in.wav; sleep 30; } > fifo & writer=$!; \"$R\" fifo out.wav --oversampling off --block "
                + juce::String (blockSize) + " --quiet 2> err.txt & pid=$!;"
                                             " for i in $(seq 1000); do ls -A | grep -q _temp && break; sleep 0.01; done; sleep 0.3;"
                                             " kill -"
                + c.signal + " $pid; wait $pid; echo $?; kill -- -$writer 2>/dev/null; rm fifo",
            folder);
        const auto messages = folder.getChildFile ("err.txt").loadFileAsString();
        EXPECT_EQ (result.outputText().trim(), juce::String (c.exitCode)) << messages;
        EXPECT_EQ (messages.contains ("error: interrupted by SIG"), c.stopped) << messages;
        EXPECT_EQ (filesBelow (folder).joinIntoString (" "), "err.txt in.wav") << "a file was left behind";
    }
}
