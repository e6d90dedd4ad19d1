/*
 * Checks the command-line renderer from the outside, by its exit codes, its printed text and the
 * files it leaves behind. The usual path is a folder from makeTestFolder, an input written by
 * writeAudio, a run through runRenderer, and then readAudio with a comparison against a gain, a
 * position or a reference render worked out in the test. Tables of Case rows drive many tests, and
 * SCOPED_TRACE names the failing row. Tests that depend on file modes, relative names, raw bytes
 * or other audio readers go through a shell instead, and one sets the processor's parameters in
 * this process because it tries too many values for child processes. The tests share only
 * constants and helpers, so none relies on another having run first.
 */
#include "PluginProcessor.h"
#include "commandline/CommandLineValues.h"
#include "commandline/ParameterFlags.h"
#include "state/ParameterIDs.h"
#include "support/AudioFiles.h"
#include "support/RendererProcess.h"
#include "support/ShellScript.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// velorina-render, run as a child process on real audio files that the tests write and read back.
namespace
{
    using namespace AudioFiles;

    // The linear path's gain at intensity 0 and 0 dB in and out: the filters' 0.75 times +2.5 dB.
    const double unityPathGain = 0.75 * std::pow (10.0, 2.5 / 20.0);

    using CommandResult = RendererProcess::Result;

    CommandResult runRenderer (const juce::StringArray& arguments) { return RendererProcess::run (arguments); }

    // Root mean square of one channel from start onwards. The sum is kept in double so that
    // thousands of tiny squares, about 1e-6 at most for a signal of amplitude 0.001, add up
    // without losing digits. numSamples must be above zero because it is the divisor, and start +
    // numSamples must not pass the end of the buffer.
    double rms (const juce::AudioBuffer<float>& audio, int channel, int start, int numSamples)
    {
        double sum = 0.0;

        for (int i = start; i < start + numSamples; ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);

        return std::sqrt (sum / numSamples);
    }

    // The element type is juce::String, so full path names and plain literals can stand side by
    // side in the braces. The order is kept, which matters because the renderer takes IN before
    // OUT.
    juce::StringArray arguments (std::initializer_list<juce::String> items)
    {
        juce::StringArray result;

        for (const auto& item : items)
            result.add (item);

        return result;
    }

    // The codes that a WAV format chunk carries for these two codings; plain PCM has 1 and float
    // has 3.
    constexpr int muLawFormatTag = 7, aLawFormatTag = 6;

    // A short mono 8 kHz WAV of companded 8-bit samples, as telephone recordings come.
    void writeCompandedWav (const juce::File& file, int formatTag)
    {
        constexpr int numSamples = 800, sampleRate = 8000;
        // The file is assembled byte by byte, so each size below must agree with what is written
        // after it. JUCE's writeInt and writeShort store the low byte first, as RIFF requires.
        juce::MemoryOutputStream bytes;
        bytes.write ("RIFF", 4);
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 + 18 for the format
        // chunk, 8 + 4 for the fact chunk and 8 + 800 for the data make 850, in a file of 858
        // bytes.
        bytes.writeInt (4 + 8 + 18 + 8 + 4 + 8 + numSamples);
        bytes.write ("WAVEfmt ", 8);
        // 18 bytes rather than PCM's 16: the extra two hold the size of an extension, written
        // below as 0.
        bytes.writeInt (18);
        bytes.writeShort ((short) formatTag);
        bytes.writeShort (1);
        bytes.writeInt (sampleRate);
        // Bytes per second equal the sample rate, since a frame is one channel of one byte.
        bytes.writeInt (sampleRate);
        bytes.writeShort (1);
        bytes.writeShort (8);
        bytes.writeShort (0);
        // WAV files of a coding other than PCM carry a fact chunk with the number of samples per
        // channel.
        bytes.write ("fact", 4);
        bytes.writeInt (4);
        bytes.writeInt (numSamples);
        bytes.write ("data", 4);
        bytes.writeInt (numSamples);

        // The cast keeps the low byte, and because 7 shares no factor with 256, any 256 samples in
        // a row go through every byte value once.
        for (int i = 0; i < numSamples; ++i)
            bytes.writeByte ((char) (i * 7));

        // A failed ASSERT leaves this helper alone, not the test that called it, so the test goes
        // on with the failure recorded.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
    }

    // Puts the two file names first and the flags after them. An empty list of flags renders at
    // the default settings.
    CommandResult renderWithFlags (const juce::File& input, const juce::File& output, const std::vector<const char*>& flags)
    {
        auto args = arguments ({ input.getFullPathName(), output.getFullPathName() });

        for (auto* flag : flags)
            args.add (flag);

        return runRenderer (args);
    }

    // Text for SCOPED_TRACE, so that a failure names its row by the flags as typed. The row
    // without flags gives an empty trace.
    juce::String describeFlags (const std::vector<const char*>& flags)
    {
        return juce::StringArray (flags.data(), (int) flags.size()).joinIntoString (" ");
    }

    // Reads the number between "latency " and the next space, so "latency 12 samples" would give
    // 12. Output without that word gives 0, because an empty string converts to 0; a caller
    // therefore can't tell a missing report from a latency of zero.
    int reportedLatency (const juce::String& output)
    {
        return output.fromFirstOccurrenceOf ("latency ", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();
    }
}

//==============================================================================
TEST (RenderCommand, WritesTheFormatOfTheOutputsExtensionWithTheInputsLengthRateAndChannels)
{
    // One conversion: the input to write, with its channels, rate and bit depth, then the output
    // name and flags, then what the output must turn out to be. The input's depth often differs
    // from the expected one, so a renderer that just copied it would fail.
    struct Case
    {
        const char* input;
        int numChannels;
        double sampleRate;
        int inputBits;
        const char* output;
        std::vector<const char*> flags;
        int expectedBits;
        bool expectedFloat;
        const char* expectedFormat;
    };

    // The first two rows give no --bits and so pin the defaults: 32-bit float for WAV and 24 bits
    // for FLAC. "out.FLAC" checks that the extension's case does not matter, and the last row
    // writes over the out.wav of the first.
    const Case cases[] {
        { "stereo.wav", 2, 44100.0, 24, "out.wav", {}, 32, true, "WAV file" },
        { "mono.flac", 1, 48000.0, 16, "out.flac", {}, 24, false, "FLAC file" },
        { "mono.aiff", 1, 96000.0, 24, "out.aif", { "--bits", "16" }, 16, false, "AIFF file" },
        { "stereo.aiff", 2, 22050.0, 16, "out.FLAC", { "--bits", "16" }, 16, false, "FLAC file" },
        { "mono.wav", 1, 8000.0, 32, "out.wav", { "--bits", "24" }, 24, false, "WAV file" },
    };

    // At the default block size of 512 this is 19 full blocks and a last one of 279 samples.
    constexpr int length = 10007;   // not a whole number of blocks
    constexpr float amplitude = 0.5f;
    const auto folder = makeTestFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input + juce::String (" -> ") + c.output);
        const auto input = folder.getChildFile (c.input);
        const auto output = folder.getChildFile (c.output);
        const auto original = makeSines (c.numChannels, length, c.sampleRate, amplitude);
        writeAudio (input, original, c.sampleRate, c.inputBits);
        // The comparison uses the input as read back, not the sines in memory: writing at 16 or 24
        // bits has already rounded them, and the renderer sees the rounded samples.
        const auto stored = readAudio (input);

        auto args = arguments ({ input.getFullPathName(), output.getFullPathName() });

        for (auto* flag : c.flags)
            args.add (flag);

        const auto result = runRenderer (args);
        // ASSERT ends the whole test here, since without a successful render there may be no
        // output to read or a stale one from an earlier row.
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readAudio (output);
        EXPECT_EQ (rendered.formatName, c.expectedFormat);
        EXPECT_EQ (rendered.audio.getNumChannels(), c.numChannels);
        EXPECT_EQ (rendered.audio.getNumSamples(), length);
        EXPECT_EQ (rendered.sampleRate, c.sampleRate);
        EXPECT_EQ (rendered.bitsPerSample, c.expectedBits);
        EXPECT_EQ (rendered.isFloat, c.expectedFloat);

        // At the default setting the chain is linear: each channel is its own input, scaled.
        const auto tolerance = 1.0e-3 + 2.0 / std::pow (2.0, c.expectedBits);

        // The tolerance allows one step of the output's last bit on top of 1e-3: at 16 bits 2 /
        // 65536 is about 3e-5. The length is tested in the loop condition because the EXPECT above
        // does not stop the test, and a shorter output would otherwise be read past its end.
        for (int channel = 0; channel < c.numChannels && rendered.audio.getNumSamples() == length; ++channel)
        {
            double worst = 0.0;

            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (rendered.audio.getSample (channel, i) - unityPathGain * stored.audio.getSample (channel, i)));

            EXPECT_LT (worst, tolerance) << "channel " << channel;
        }
    }
}

// Measures the chain's gain on a signal so quiet that it behaves linearly, and compares it with a
// formula. A flag that is ignored, or applied to the wrong parameter, shows up as a wrong gain.
TEST (RenderCommand, ParameterFlagsSetTheProcessorsGains)
{
    // Small-signal gains of the whole chain from the gain staging's closed form: the filters leave
    // 0.75, the waveshaper is linear with slope 4/pi far below its knee.
    const auto gain = [] (double inputDb, double outputDb, double intensity, double drive, bool autoGain) {
        // intensity is the wet share in percent. The last factor blends the shaped path's slope of
        // 4/pi with the dry path's 1, weighted by this share.
        const auto mix = intensity / 100.0;
        // Auto gain adds one dB per unit of drive above 1, scaled by the mix. For intensity 50 and
        // drive 5 that is 4 * 0.5 = 2 dB, so the level is 4.5 dB and the whole gain 0.75 * 1.679 *
        // 1.137, about 1.43.
        const auto levelDb = outputDb + 2.5 + (autoGain ? (drive - 1.0) * mix : 0.0);
        return 0.75 * std::pow (10.0, inputDb / 20.0) * std::pow (10.0, levelDb / 20.0)
            * (mix * 4.0 / juce::MathConstants<double>::pi + (1.0 - mix));
    };

    struct Case
    {
        std::vector<const char*> flags;
        double expectedGain;
    };

    // Without auto gain the drive leaves the small-signal gain alone, so the row with --saturation
    // 9 expects just the 6 dB of its input gain over the default. The last row adds oversampling,
    // which must not change the gain either.
    const Case cases[] {
        { {}, gain (0, 0, 0, 1, false) },
        { { "--output", "-6" }, gain (0, -6, 0, 1, false) },
        { { "--input", "6", "--saturation", "9" }, gain (6, 0, 0, 9, false) },
        { { "--intensity", "100" }, gain (0, 0, 100, 1, false) },
        { { "--intensity", "50", "--saturation", "5", "--auto-gain", "on" }, gain (0, 0, 50, 5, true) },
        { { "--intensity", "100", "--saturation", "3", "--auto-gain", "on", "--oversampling", "8" },
          gain (0, 0, 100, 3, true) },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int length = 24000;
    constexpr float amplitude = 0.001f;   // -60 dBFS: the curve's bend is below 1e-4 even at drive 9
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("quiet.wav");
    const auto output = folder.getChildFile ("out.wav");
    // Kept in memory as the reference for every row; at 32 bits, the stored input's rounding lies
    // far below the tolerance.
    const auto original = makeSines (1, length, sampleRate, amplitude);
    writeAudio (input, original, sampleRate, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describeFlags (c.flags));
        const auto result = renderWithFlags (input, output, c.flags);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readAudio (output);
        ASSERT_EQ (rendered.audio.getNumSamples(), length);

        // Skip the first tenth, where the oversampler's filters settle.
        const auto start = length / 10;
        // Both levels are taken over the same 21600 samples, from 2400 to the end. A ratio of RMS
        // values ignores the small differences in phase that the oversampler's filters leave,
        // which a comparison sample by sample would count as errors.
        const auto measured = rms (rendered.audio, 0, start, length - start) / rms (original, 0, start, length - start);
        // Dividing by the expected gain makes the tolerance relative, so 1e-4 is as strict for the
        // -6 dB row as for the loud ones.
        EXPECT_NEAR (measured / c.expectedGain, 1.0, 1.0e-4) << "measured " << measured << ", expected " << c.expectedGain;
    }
}

// Renders one click and checks that its peak stays where it was. Oversampling delays the signal,
// so the renderer has to take that delay out again without shortening the file.
TEST (RenderCommand, OutputIsTimeAlignedWithTheInputAtEveryOversamplingFactor)
{
    struct Case
    {
        const char* oversampling;
        bool hasLatency;
    };

    // hasLatency says whether the run must report a delay above zero. This guards the test itself:
    // if a factor were silently ignored, the click would be in place for the wrong reason.
    const Case cases[] { { "off", false }, { "4", true }, { "8", true }, { "16", true } };

    // A smooth click: the oversampler's filters delay high frequencies a little more than the latency
    // they report, so a single-sample impulse would peak late; a click with little energy near the
    // top of the band peaks where its delay is the reported one.
    constexpr double sampleRate = 48000.0;
    // The click lies far from both ends, so neither a late nor an early output would push it out
    // of the file.
    constexpr int length = 12000;
    constexpr int clickCentre = 5000;
    constexpr int clickHalfWidth = 32;
    constexpr float clickLevel = 0.5f;
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("click.wav");
    const auto output = folder.getChildFile ("out.wav");

    juce::AudioBuffer<float> click (2, length);
    click.clear();

    // A raised cosine of 65 samples. Dividing by clickHalfWidth + 1 puts its zeros at +-33, just
    // outside the loop, so the outermost samples are about 0.002 of the peak and the click starts
    // without a jump.
    for (int i = -clickHalfWidth; i <= clickHalfWidth; ++i)
    {
        const auto window = 0.5f + 0.5f * (float) std::cos (juce::MathConstants<double>::pi * i / (clickHalfWidth + 1));
        click.setSample (0, clickCentre + i, clickLevel * window);
        // The second channel is the first one negated, so that swapped or duplicated channels are
        // caught by the sign of the peak.
        click.setSample (1, clickCentre + i, -clickLevel * window);
    }

    writeAudio (input, click, sampleRate, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("--oversampling ") + c.oversampling);
        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName(),
                                                      "--oversampling", c.oversampling }));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // Compares two truth values, so a latency reported with oversampling off fails just as a
        // missing one does with it on.
        EXPECT_EQ (reportedLatency (result.output) > 0, c.hasLatency) << result.output;

        const auto rendered = readAudio (output);
        // Removing the delay must leave the length alone; the pointer arithmetic below also relies
        // on there being length samples.
        ASSERT_EQ (rendered.audio.getNumSamples(), length);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = rendered.audio.getReadPointer (channel);
            // The search goes by magnitude, because the second channel's peak is its most negative
            // sample.
            const auto peak = (int) (std::max_element (samples, samples + length,
                                                       [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                     - samples);
            // The parabola reads one sample on either side of the peak, so a peak at either end of
            // the buffer has to stop the test first.
            ASSERT_GT (peak, 0);
            ASSERT_LT (peak, length - 1);

            // The peak between samples, from the parabola through the three samples around it.
            const auto before = samples[peak - 1], at = samples[peak], after = samples[peak + 1];
            // The offset leans towards the larger neighbour: 0.3, 0.5, 0.4 give 0.5 * -0.1 / -0.3,
            // about +0.17 samples. Negating the three samples flips both parts of the fraction, so
            // the formula holds for the inverted channel as well.
            const auto peakPosition = peak + 0.5 * (before - after) / (before - 2.0 * at + after);

            EXPECT_NEAR (peakPosition, clickCentre, 0.25) << "channel " << channel;
            EXPECT_EQ (std::signbit (at), channel == 1) << "channel " << channel;
        }
    }
}

// Renders the same file at several block sizes and compares each with the render at 512.
// Oversampling and full intensity are on so that the stateful and nonlinear parts of the chain
// take part.
TEST (RenderCommand, BlockSizeDoesNotChangeTheResult)
{
    constexpr double sampleRate = 44100.0;
    // Chosen so that the larger sizes end on a partial block: 100 leaves 1 sample, 512 leaves 297
    // and 4096 leaves 809, while 65536 takes the whole file as one short block.
    constexpr int length = 9001;
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    writeAudio (input, makeSines (2, length, sampleRate, 0.7f), sampleRate, 32);

    // Each size writes its own file, so a failed run can't be mistaken for the previous size's
    // output. The check is an EXPECT because ASSERT returns without a value, which a lambda that
    // returns audio can't do.
    const auto render = [&] (const juce::String& blockSize) {
        const auto output = folder.getChildFile ("out-" + blockSize + ".wav");
        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName(), "--block", blockSize,
                                                      "--oversampling", "4", "--intensity", "100", "--saturation", "6" }));
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudio (output).audio;
    };

    // The filters flush their tiny states after every block, which is all that may tell block sizes
    // apart; it stays below -80 dB of the signal. A block dropped, repeated or misplaced would not.
    const auto reference = render ("512");
    constexpr double tolerance = 3.0e-5;
    // The length must be right before the loops below, which index both buffers up to length.
    ASSERT_EQ (reference.getNumSamples(), length);

    for (const auto* blockSize : { "1", "100", "4096", "65536" })
    {
        SCOPED_TRACE (juce::String ("--block ") + blockSize);
        const auto rendered = render (blockSize);
        ASSERT_EQ (rendered.getNumSamples(), length);

        double worst = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, (double) std::abs (rendered.getSample (channel, i) - reference.getSample (channel, i)));

        EXPECT_LT (worst, tolerance);
    }
}

// Sets up one folder with every kind of bad input and an output worth keeping, then checks for
// each refused command line the exit code, the message and that nothing in the folder changed.
TEST (RenderCommand, RefusesBadInputAndLeavesAnExistingOutputUntouched)
{
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    const auto existing = folder.getChildFile ("existing.wav");
    // Gives full path names for the table. Names with a slash, such as "nowhere/out.wav", work
    // too, and nothing is created by asking for them.
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    writeAudio (input, makeSines (2, 4000, 48000.0, 0.5f), 48000.0, 24);
    writeAudio (folder.getChildFile ("three.wav"), juce::AudioBuffer<float> (3, 4000), 48000.0, 16);
    // 500 Hz lies below the lowest accepted rate of 1000 Hz, while the file is otherwise sound.
    writeAudio (folder.getChildFile ("slow.wav"), makeSines (1, 400, 500.0, 0.5f), 500.0, 16);
    writeCompandedWav (folder.getChildFile ("mulaw.wav"), muLawFormatTag);
    writeCompandedWav (folder.getChildFile ("alaw.wav"), aLawFormatTag);
    folder.getChildFile ("garbage.wav").replaceWithText ("this is not audio");
    folder.getChildFile ("a-file").replaceWithText ("a plain file");
    // The link is the argument and this file is its target: link.wav points to in.wav. Writing to
    // it would destroy the input under another name.
    ASSERT_TRUE (input.createSymbolicLink (folder.getChildFile ("link.wav"), true));
    // This file stands for data that is not audio, reached through a link whose own name looks
    // like audio. Writing through to-data.wav would overwrite it, which is why its text is checked
    // after each row.
    folder.getChildFile ("data.bin").replaceWithText ("the user's data");
    ASSERT_TRUE (folder.getChildFile ("data.bin").createSymbolicLink (folder.getChildFile ("to-data.wav"), true));
    const juce::String precious = "an earlier render the user keeps";
    // The content is plain text on purpose: any render that reached this file, even a partial one,
    // would make it differ.
    existing.replaceWithText (precious);

    // The exit codes split the refusals in two: 2 for words on the command line that can't be
    // accepted, such as flags, extensions or an output that is the input, and 1 for files and
    // folders that can't be read or written.
    struct Case
    {
        const char* what;
        juce::StringArray args;
        int exitCode;
        const char* message;
    };

    const auto in = input.getFullPathName();
    const auto out = existing.getFullPathName();

    // message is a part of the expected text, so it may stop early; the mu-law row spells out
    // nearly all of it. The limits are tried close by where that is telling, such as 65537 for a
    // block size of at most 65536. The rows ending in "is the input" name one file in different
    // ways: by the same path, with a doubled slash and through a link on either side.
    const Case cases[] {
        // clang-format off
        { "missing input",      arguments ({ path ("missing.wav"), out }),                 1, "does not exist" },
        { "input is a folder",  arguments ({ folder.getFullPathName(), out }),             1, "is a folder" },
        { "unreadable input",   arguments ({ path ("garbage.wav"), out }),                 1, "is not in a known audio format" },
        { "mu-law samples",     arguments ({ path ("mulaw.wav"), out }),                   1, "holds WAV audio of \xc2\xb5-law samples, which are not supported; accepted WAV samples are 8, 16, 24 or 32-bit PCM (also fewer bits in as many bytes) and 32 or 64-bit float; convert it first, e.g. sox" },
        { "A-law samples",      arguments ({ path ("alaw.wav"), out }),                    1, "holds WAV audio of A-law samples, which are not supported" },
        { "three channels",     arguments ({ path ("three.wav"), out }),                   1, "has 3 channels; only mono and stereo" },
        { "rate too low",       arguments ({ path ("slow.wav"), out }),                    1, "has a sample rate of 500 Hz; accepted: 1000 to 768000 Hz" },
        { "unknown format",     arguments ({ in, path ("out.mp3") }),                      2, "unknown output format \".mp3\"; accepted extensions: .wav, .aif, .aiff, .flac" },
        { "unknown flag",       arguments ({ in, out, "--drive", "3" }),                   2, "unknown option --drive; accepted: --input," },
        { "flag without value", arguments ({ in, out, "--output" }),                       2, "--output needs a value" },
        { "malformed number",   arguments ({ in, out, "--input", "loud" }),                2, "--input \"loud\" is not a number; accepted -12 to 12 dB" },
        { "number out of range",arguments ({ in, out, "--saturation", "10.5" }),           2, "--saturation 10.5 is out of range; accepted 1 to 10" },
        { "intensity range",    arguments ({ in, out, "--intensity", "-1" }),              2, "accepted 0 to 100 %" },
        { "colour range",       arguments ({ in, out, "--color", "0" }),                   2, "accepted 0.1 to 10" },
        { "bad on/off",         arguments ({ in, out, "--auto-gain", "yes" }),             2, "accepted on or off" },
        { "bad oversampling",   arguments ({ in, out, "--oversampling", "2" }),            2, "accepted off, 4, 8 or 16" },
        { "bad block size",     arguments ({ in, out, "--block", "65537" }),               2, "accepted 1 to 65536" },
        { "float FLAC",         arguments ({ in, path ("out.flac"), "--bits", "32" }),     2, "accepted 16 or 24" },
        { "one file only",      arguments ({ in }),                                        2, "expected two files, IN and OUT" },
        { "output is input",    arguments ({ in, in }),                                    2, "is the input" },
        { "other spelling",     arguments ({ in, folder.getFullPathName() + "//in.wav" }), 2, "is the input" },
        { "through a link",     arguments ({ in, path ("link.wav") }),                     2, "is the input" },
        { "link as input",      arguments ({ path ("link.wav"), in }),                     2, "is the input" },
        { "output is a folder", arguments ({ in, folder.getFullPathName() }),              1, "is a folder" },
        { "missing folder",     arguments ({ in, path ("nowhere/out.wav") }),              1, "does not exist" },
        { "folder is a file",   arguments ({ in, path ("a-file/out.wav") }),               1, "is a file, not a folder" },
        { "link to a non-audio name", arguments ({ in, path ("to-data.wav") }),            2, "to-data.wav\" is a symbolic link to \"" },
        { "name too long",      arguments ({ in, path ((juce::String::repeatedString ("n", 300) + ".wav").toRawUTF8()) }),
                                                                                           1, "cannot be written: its name is 304 bytes long, and the file system takes names of at most" },
        // clang-format on
    };

    // Taken after the whole setup, and with hidden files included, so that a temporary file left
    // by a refused run changes the count.
    const auto filesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runRenderer (c.args);

        // These checks are EXPECTs, so one wrong row does not hide the rows after it.
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains ("error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (existing.loadFileAsString(), precious);
        EXPECT_EQ (folder.getChildFile ("data.bin").loadFileAsString(), "the user's data");
        // Matters for the rows that name the input as OUT as well: the refusal must come before
        // the file is replaced or removed.
        EXPECT_TRUE (input.existsAsFile());

        const auto filesAfter = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
        EXPECT_EQ (filesAfter.size(), filesBefore.size()) << "a file was left behind or removed";
    }
}

// The hidden temporary file beside OUT adds to its name; for the longest names the file system
// accepts (255 bytes here), its copy of the name is cut instead.
TEST (RenderCommand, WritesOutputNamesAsLongAsTheFileSystemAccepts)
{
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    writeAudio (input, makeSines (1, 1000, 48000.0, 0.5f), 48000.0, 16);

    // The names take 255, 254 and 243 bytes. The second consists of two-byte characters, so a cut
    // counted in characters would differ from one counted in bytes. The third is itself 12 bytes
    // short of the limit, but a longer temporary name made from it can pass it.
    const juce::String names[] {
        juce::String::repeatedString ("a", 251) + ".wav",
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 125) + ".wav",   // 254 bytes in UTF-8
        juce::String::repeatedString ("b", 238) + ".flac",
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        const auto output = folder.getChildFile (name);
        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName(), "--quiet" }));
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (readAudio (output).audio.getNumSamples(), 1000);
        // The first count leaves hidden files out and the second takes them in. Both must be 2,
        // the input and the output, so the output is visible and nothing hidden remains beside it.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 2);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "a temporary file was left behind";
        // Deleted so that the next name again starts from the input alone and the counts stay 2.
        output.deleteFile();
    }
}

// A rendered file that replaces another keeps that file's mode and owner (where the user may set
// it: root here, when the tests run as root); a new one gets the mode the umask gives. Through a
// symbolic link the file it points to is written, in the format its own name gives.
TEST (RenderCommand, AReplacedOutputKeepsItsModeAndOwnerAndALinkIsWrittenThrough)
{
    const auto folder = makeTestFolder();
    writeAudio (folder.getChildFile ("in.wav"), makeSines (1, 1000, 48000.0, 0.5f), 48000.0, 16);

    // R is a shell function around the program in "$R"; functions and variables have separate
    // names in the shell. --quiet keeps the renderer's own text out of the compared output.
    // Without root the script echoes the owner line itself, so one expected text serves both
    // cases. The umask calls sit in parentheses, in subshells, so they do not affect later
    // commands. real.flac does not exist before its link is written through.
    const auto result = ShellScript::run ("R() { \"$R\" in.wav \"$@\" --quiet; };"
                                          " echo old > private.wav; chmod 600 private.wav; R private.wav; stat -c %a private.wav;"
                                          " if [ \"$(id -u)\" = 0 ]; then echo old > theirs.wav; chown nobody:nogroup theirs.wav;"
                                          " chmod 640 theirs.wav; R theirs.wav; stat -c '%a %U:%G' theirs.wav; else echo 640 nobody:nogroup; fi;"
                                          " (umask 002; R shared.wav); stat -c %a shared.wav; (umask 077; R own.wav); stat -c %a own.wav;"
                                          " ln -s real.flac link.wav; R link.wav; test -L link.wav && echo link kept;"
                                          " echo old > existing.wav; ln -s existing.wav link.flac; R link.flac",
                                          folder);
    EXPECT_EQ (result.exitCode, 0) << result.standardError;
    // New files start from mode 666 less the umask: 002 gives 664 and 077 gives 600. The first 600
    // and the 640 are the modes that the replaced files had before.
    EXPECT_EQ (result.outputText(), "600\n640 nobody:nogroup\n664\n600\nlink kept\n") << result.standardError;
    // Both links carry the other format's extension: link.wav leads to a FLAC file and link.flac
    // to a WAV file, so the format must come from the target's name.
    EXPECT_EQ (readAudio (folder.getChildFile ("real.flac")).formatName, "FLAC file");
    EXPECT_EQ (readAudio (folder.getChildFile ("existing.wav")).formatName, "WAV file");
    EXPECT_EQ (readAudio (folder.getChildFile ("private.wav")).audio.getNumSamples(), 1000);
}

// A file name in another encoding (here a lone Latin-1 byte) is refused before it becomes a string:
// JUCE's strings assume well-formed UTF-8 and would read past the end of such a name.
TEST (RenderCommand, RefusesAnArgumentThatIsNotUtf8)
{
    // The shell makes the argument, because a juce::String could not carry the lone byte. printf
    // turns the octal escape \351 into byte 0xE9, and the path after the script becomes $0, which
    // exec then runs in place of the shell, so the exit code is the renderer's own.
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "/bin/sh", "-c", "exec \"$0\" \"$(printf 'caf\\351.wav')\" out.wav",
                                                    VELORINA_RENDER_PATH }));
    // Reading comes before waiting: it empties the pipe until the child closes it, so the child
    // can't get stuck on a full one. The wait then makes the exit code available.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (RendererProcess::timeoutMs);

    EXPECT_EQ (process.getExitCode(), 2u) << output;
    EXPECT_TRUE (output.contains ("error: argument 1 is not valid UTF-8 text")) << output;
}

// The second run finds the file of the first in place, so it checks that --demo replaces an
// earlier demo instead of refusing or picking another name.
TEST (RenderCommand, DemoWritesAFewSecondsOfStereoAndCanRunAgain)
{
    const auto folder = makeTestFolder();
    const auto output = folder.getChildFile ("velorina-demo.wav");

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run + 1));
        const auto result = runRenderer (arguments ({ "--demo", output.getFullPathName() }));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("oversampling 4x")) << result.output;

        const auto demo = readAudio (output);
        EXPECT_EQ (demo.audio.getNumChannels(), 2);
        // Dividing by the rate, a double, gives seconds: between 3 and 10 of them.
        EXPECT_GE (demo.audio.getNumSamples() / demo.sampleRate, 3.0);
        EXPECT_LE (demo.audio.getNumSamples() / demo.sampleRate, 10.0);
        // A file of the right shape could still be silent; a peak above 0.1 rules that out.
        EXPECT_GT (demo.audio.getMagnitude (0, demo.audio.getNumSamples()), 0.1f);
    }

    // After two runs a single entry remains, so the demo leaves neither a temporary file nor a
    // second copy.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// Unlike a normal render, which refuses a missing output folder, --demo creates it, even several
// levels deep.
TEST (RenderCommand, DemoMakesTheMissingFoldersOfItsOutputAndLeavesNoneWhenItFails)
{
    const auto folder = makeTestFolder();
    folder.getChildFile ("a-file").create();

    struct Case
    {
        const char* output;
        const char* flag;
        int exitCode;
        const char* expected;
    };

    // The first row succeeds and must make "out". The second is refused for its flag, here written
    // with an equals sign, before "new" may appear. The third has a plain file where a folder is
    // needed, and its message must be printed in spite of --quiet.
    const Case cases[] {
        { "out/demo.flac", "--quiet", 0, "" },
        { "new/deeper/demo.wav", "--bits=8", 2, "--bits \"8\" is not accepted" },
        { "a-file/below/demo.wav", "--quiet", 1, "a-file\" is a file, not a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        const auto output = folder.getChildFile (c.output);
        const auto result = runRenderer (arguments ({ "--demo", output.getFullPathName(), c.flag }));
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        EXPECT_EQ (output.existsAsFile(), c.exitCode == 0);
    }

    // The failed row must not have replaced the file standing in the way, nor left the upper
    // folder of the path that was refused.
    EXPECT_TRUE (folder.getChildFile ("a-file").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("new").exists());
}

// Looks for each text anywhere in the help, without checking the order. The ranges and defaults
// are spelled out here, so changing a parameter's range means changing this list too.
TEST (RenderCommand, HelpListsEveryFlagWithItsRangeAndDefault)
{
    const auto result = runRenderer (arguments ({ "--help" }));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const char* expectedLines[] {
        "--input DB",
        "-12 to 12 dB in steps of 0.1 (default 0 dB)",
        "--saturation X",
        "1 to 10 in steps of 0.1 (default 1)",
        "--intensity PCT",
        "0 to 100 % in steps of 1 (default 0 %)",
        "--output DB",
        "--color X",
        "0.1 to 10 in steps of 0.1 (default 1)",
        "--auto-gain on|off",
        "on or off (default off)",
        "--oversampling off|4|8|16",
        "off, 4, 8 or 16 times, also written 4x or x4 (default off)",
        "--block N",
        "1 to 65536 (default 512)",
        "--bits 16|24|32",
        "--demo OUT",
    };

    for (const auto* expected : expectedLines)
        EXPECT_TRUE (result.output.contains (expected)) << "missing: " << expected;
}

//==============================================================================
// Every flag takes its documented minimum and maximum, as written in --help, and refuses a step
// beyond; the oversampling factor may be written as the summary writes it.
TEST (RenderCommand, EveryFlagTakesItsDocumentedBoundsAndRefusesAStepBeyond)
{
    struct Case
    {
        std::vector<const char*> flags;
        int exitCode;
        const char* expected;   // in the summary when accepted, in the error when refused
    };

    // The comma at the end of "saturation 1," and "color 0.1," keeps a longer number such as 10
    // from matching. Several spellings of one value must lead to the same summary: .1 and 0.10 are
    // both 0.1, and 1x means off. "--dither on" alone is refused because WAV output without --bits
    // is float. A whole number may carry a zero fraction, so 16.0 passes as a block size and 16.5
    // does not.
    const Case cases[] {
        { { "--input", "-12" }, 0, "input -12 dB" },
        { { "--input", "12" }, 0, "input 12 dB" },
        { { "--input", "-12.1" }, 2, "accepted -12 to 12 dB" },
        { { "--input", "12.1" }, 2, "accepted -12 to 12 dB" },
        { { "--saturation", "1" }, 0, "saturation 1," },
        { { "--saturation", "10" }, 0, "saturation 10," },
        { { "--saturation", "0.9" }, 2, "accepted 1 to 10" },
        { { "--saturation", "10.1" }, 2, "accepted 1 to 10" },
        { { "--intensity", "0" }, 0, "intensity 0 %" },
        { { "--intensity", "100" }, 0, "intensity 100 %" },
        { { "--intensity", "101" }, 2, "accepted 0 to 100 %" },
        { { "--output", "-12" }, 0, "output -12 dB" },
        { { "--output", "12" }, 0, "output 12 dB" },
        { { "--output", "-12.1" }, 2, "accepted -12 to 12 dB" },
        { { "--color", "0.1" }, 0, "color 0.1," },
        { { "--color", ".1" }, 0, "color 0.1," },
        { { "--color", "0.10" }, 0, "color 0.1," },
        { { "--color", "10" }, 0, "color 10," },
        { { "--color", "0.09" }, 2, "accepted 0.1 to 10" },
        { { "--color", "10.1" }, 2, "accepted 0.1 to 10" },
        { { "--auto-gain", "on" }, 0, "auto-gain on" },
        { { "--auto-gain", "off" }, 0, "auto-gain off" },
        { { "--oversampling", "off" }, 0, "oversampling off" },
        { { "--oversampling", "1x" }, 0, "oversampling off" },
        { { "--oversampling", "4" }, 0, "oversampling 4x" },
        { { "--oversampling", "4x" }, 0, "oversampling 4x" },
        { { "--oversampling", "x4" }, 0, "oversampling 4x" },
        { { "--oversampling", "8X" }, 0, "oversampling 8x" },
        { { "--oversampling", "x16" }, 0, "oversampling 16x" },
        { { "--oversampling", "16x" }, 0, "oversampling 16x" },
        { { "--oversampling", "32" }, 2, "accepted off, 4, 8 or 16 (also written 4x or x4" },
        { { "--oversampling", "4xx" }, 2, "accepted off, 4, 8 or 16" },
        { { "--block", "1" }, 0, "done" },
        { { "--block", "65536" }, 0, "done" },
        { { "--block", "0" }, 2, "accepted 1 to 65536" },
        { { "--bits", "16" }, 0, "(16-bit WAV)" },
        { { "--bits", "24" }, 0, "(24-bit WAV)" },
        { { "--bits", "32" }, 0, "(32-bit float WAV)" },
        { { "--bits", "8" }, 2, "accepted 16, 24 or 32" },
        { { "--bits", "24", "--dither", "on" }, 0, "(24-bit WAV)" },
        { { "--bits", "16", "--dither", "off" }, 0, "(16-bit WAV)" },
        { { "--dither", "on" }, 2, "--dither on needs integer output" },
        { { "--dither", "maybe" }, 2, "accepted on or off" },
        // One rule for every number: decimal, with an optional sign and fraction.
        { { "--input", "+3" }, 0, "input 3 dB" },
        { { "--saturation", "0x5" }, 2, "--saturation \"0x5\" is not a number; accepted 1 to 10" },
        { { "--saturation", "5e0" }, 2, "--saturation \"5e0\" is not a number" },
        { { "--block", "16.0" }, 0, "done" },
        { { "--block", "0x10" }, 2, "--block \"0x10\" is not a whole number; accepted 1 to 65536" },
        { { "--block", "16.5" }, 2, "--block \"16.5\" is not a whole number" },
    };

    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    const auto output = folder.getChildFile ("out.wav");
    // A short input keeps this long table quick, since every row starts a process of its own.
    writeAudio (input, makeSines (2, 256, 48000.0, 0.1f), 48000.0, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describeFlags (c.flags));
        const auto result = renderWithFlags (input, output, c.flags);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
    }
}

// In between the bounds, every step of every number flag, written as a user writes it.
TEST (RenderCommand, EveryStepOfEveryNumberFlagIsAccepted)
{
    // Pairs each flag with its parameter, so that the values to try come from the parameter's own
    // range instead of a copied one. Going by the ranges in the help this makes 774 values, so
    // they are parsed here without starting the renderer.
    const std::pair<const char*, const char*> numberFlags[] {
        { "--input", ParameterIDs::input },
        { "--saturation", ParameterIDs::saturation },
        { "--intensity", ParameterIDs::intensity },
        { "--output", ParameterIDs::output },
        { "--color", ParameterIDs::color },
    };

    VelorinaAudioProcessor processor;

    for (const auto& [flag, parameterID] : numberFlags)
    {
        auto& parameter = *processor.parameters.getParameter (parameterID);
        const auto range = parameter.getNormalisableRange();
        // An interval of 0.1 is written with one decimal and an interval of 1 with none. A finer
        // interval than 0.1 would need more digits here, or neighbouring steps would print alike.
        const auto decimals = range.interval < 1.0f ? 1 : 0;
        // Rounded, because 0.1 has no exact float value and 24 / 0.1 may come out slightly off
        // 240; truncating could lose the last step.
        const auto numSteps = juce::roundToInt ((range.end - range.start) / range.interval);

        for (int step = 0; step <= numSteps; ++step)
        {
            // Computed from the start each time rather than by adding up intervals, so errors do
            // not build up, and the fixed number of decimals removes what is left: the second
            // value of --input reads -11.9.
            const auto text = juce::String ((double) range.start + step * (double) range.interval, decimals);
            SCOPED_TRACE (juce::String (flag) + " " + text);

            // The parser reports a refusal by throwing. Catching it inside the loop turns it into
            // a failure of this one step and lets the remaining ones run.
            try
            {
                const CommandLineValues::ParsedFlags flags (juce::ArgumentList ("velorina-render", juce::StringArray { flag, text }), 0,
                                                            ParameterFlags::getFlagNames());
                ParameterFlags::set (processor.parameters, ParameterFlags::parse (processor.parameters, flags));
                // The parameter stores a value from 0 to 1, so it is converted back before the
                // comparison. The expected side is snapped to the range's grid, and the float
                // comparison allows for the rounding of the conversion.
                EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), range.snapToLegalValue (text.getFloatValue()));
            }
            catch (const CommandLineValues::Failure& failure)
            {
                ADD_FAILURE() << failure.message;
            }
        }
    }
}

// Covers words that begin with a dash: the short options, unknown ones, and file names such as
// -x.wav that look like options.
TEST (RenderCommand, ShortOptionsDashWordsAndTheEndOfFlags)
{
    const auto folder = makeTestFolder();
    writeAudio (folder.getChildFile ("-x.wav"), makeSines (2, 256, 48000.0, 0.1f), 48000.0, 24);
    const auto in = folder.getChildFile ("-x.wav").getFullPathName();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* expected;
    };

    // The rows use full paths, so the dash in the file's name does not come first here. -V is
    // accepted as the sole word but unknown after two files. After "--" even --quiet counts as a
    // file name, which makes three. None of these rows writes out.wav, so its existence further
    // down proves the shell's first command worked.
    const Case cases[] {
        { arguments ({ "-h" }), 0, "Usage:" },
        { arguments ({ "-V" }), 0, JucePlugin_Name " " JucePlugin_VersionString " (package " VELORINA_PACKAGE_VERSION ")" },
        { arguments ({ "-q", in, out }), 2, "unknown option -q" },
        { arguments ({ in, out, "-V" }), 2, "unknown option -V" },
        { arguments ({ "--", in, out, "--quiet" }), 2, "but got 3; after --, every word is a file name: give the flags before it" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = runRenderer (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
    }

    // A file whose name starts with a dash, given the way a shell user gives it.
    const auto relative = ShellScript::run ("\"$R\" -- -x.wav out.wav && \"$R\" -x.wav out2.wav", folder);
    // The code is that of the second command, which runs only if the first succeeded: with "--"
    // the name is taken as a file, without it as an unknown option.
    EXPECT_EQ (relative.exitCode, 2) << relative.standardError;
    EXPECT_TRUE (folder.getChildFile ("out.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("out2.wav").existsAsFile());
    EXPECT_TRUE (relative.standardError.contains ("unknown option -x.wav")) << relative.standardError;
}

// Integer output cannot hold samples beyond full scale; the render says how many it clipped and
// how loud the output got, and still succeeds. Float output holds them, so it has nothing to say.
TEST (RenderCommand, ClippedIntegerOutputIsReportedWithItsCountAndPeak)
{
    constexpr double sampleRate = 48000.0;
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("loud.wav");
    // +12 dB is a factor of about 4 and the rest of the default chain is close to 1, so samples
    // above roughly a quarter of full scale come out beyond it.
    writeAudio (input, makeSines (2, 9600, sampleRate, 0.9f), sampleRate, 32);

    const auto floatOutput = folder.getChildFile ("float.wav");
    const auto floatResult = runRenderer (arguments ({ input.getFullPathName(), floatOutput.getFullPathName(), "--output", "12" }));
    ASSERT_EQ (floatResult.exitCode, 0) << floatResult.output;
    EXPECT_FALSE (floatResult.output.contains ("warning")) << floatResult.output;

    // What each integer format must clip, counted on the float render: the samples that round to
    // a step beyond the largest value it holds.
    const auto rendered = readAudio (floatOutput).audio;
    const auto beyondFullScale = [&rendered] (int bits) {
        // For 16 bits steps is 32768 and the format holds -32768 to 32767. After rounding to the
        // nearest step, adding 0.5 makes that range symmetric: 32767 and -32768 give 32767.5 in
        // size and pass, while 32768 and -32769 give 32768.5 and are counted.
        const auto steps = std::ldexp (1.0, bits - 1);
        juce::int64 count = 0;

        for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                count += std::abs (std::floor (rendered.getSample (channel, i) * steps + 0.5) + 0.5) > steps ? 1 : 0;

        return count;
    };

    // Makes sure there is plenty to clip; with a count near zero the warnings below would prove
    // little.
    ASSERT_GT (beyondFullScale (24), 1000);
    // The plus sign is added by hand because juce::String prints none for positive numbers. It is
    // right here, as the check above has shown that the peak lies beyond full scale.
    const auto peakText = "peak +" + juce::String (juce::Decibels::gainToDecibels (rendered.getMagnitude (0, rendered.getNumSamples())), 1) + " dBFS";

    for (const auto bits : { 16, 24 })
    {
        SCOPED_TRACE ("--bits " + juce::String (bits));
        const auto output = folder.getChildFile ("out" + juce::String (bits) + ".wav");
        // Dither is switched off because 16-bit output has it by default, and its noise would push
        // some samples near full scale across the limit, so that the count would no longer match
        // the one made on the float render.
        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName(), "--output", "12",
                                                      "--bits", juce::String (bits), "--dither", "off" }));
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("warning: " + output.getFullPathName() + ": " + juce::String (beyondFullScale (bits))
                                             + " samples clipped in the " + juce::String (bits) + "-bit output (" + peakText + ")"))
            << result.output;
        EXPECT_TRUE (result.output.contains ("lower --output")) << result.output;
    }
}

// The difference between an integer render and the float render of the same noise, in steps of
// the integer format's last bit: rounding to the nearest step errs by at most half a step, with a
// variance of 1/12 step for a busy signal (a deviation of 0.29 step); TPDF dither of +-1 step adds
// 1/6, so that the error's deviation is 0.5 step and it stays within 1.5 steps. Either way the
// error has no offset: its mean is 0.
TEST (RenderCommand, IntegerOutputIsRoundedToTheNearestStepAndSixteenBitsAreDitheredUnlessAskedNotToBe)
{
    // Rows without a dither value pin the defaults: on for 16 bits and off for 24.
    struct Case
    {
        const char* bits;
        const char* dither;   // nullptr: the default
        bool dithered;
    };

    const Case cases[] {
        { "16", nullptr, true },
        { "16", "off", false },
        { "24", nullptr, false },
        { "24", "on", true },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int length = 48000;
    const auto folder = makeTestFolder();

    // Noise of the given level, and its float render.
    const auto makeNoise = [&folder] (const juce::String& name, float level) {
        juce::AudioBuffer<float> noise (2, length);
        // A fixed seed gives the same noise in each run, so the statistics below can't fail by
        // chance on one run and pass on the next.
        juce::Random random (1);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                noise.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

        writeAudio (folder.getChildFile (name + ".wav"), noise, sampleRate, 32);
        // Rendered without --bits, so it is float and holds the samples as they were before
        // rounding. Any gain the chain applies is in both renders and cancels in the difference.
        const auto reference = folder.getChildFile (name + "-float.wav");
        EXPECT_EQ (runRenderer (arguments ({ folder.getChildFile (name + ".wav").getFullPathName(), reference.getFullPathName() })).exitCode, 0);
        return readAudio (reference).audio;
    };

    struct Error
    {
        double mean = 0.0, deviation = 0.0, largest = 0.0;
    };

    // The integer render's error in steps of its last bit.
    const auto errorOf = [&folder] (const juce::String& name, const juce::AudioBuffer<float>& exact, juce::StringArray flags) {
        const auto output = folder.getChildFile ("out.flac");
        // The file names go in front of the flags. flags is a copy, so the caller's list, which is
        // still used for the trace, stays as it is.
        flags.insert (0, folder.getChildFile (name + ".wav").getFullPathName());
        flags.insert (1, output.getFullPathName());
        EXPECT_EQ (runRenderer (flags).exitCode, 0);
        const auto quantised = readAudio (output).audio;
        // The size of the last bit with full scale at 1: 2^-15 for 16 bits and 2^-23 for 24. The
        // depth is taken from the file itself, so the errors come out in steps of the format
        // really written.
        const auto step = std::ldexp (1.0, 1 - readAudio (output).bitsPerSample);
        double sum = 0.0, sumOfSquares = 0.0;
        Error error;

        // The length test in the condition keeps the inner loop from reading past the end of an
        // output that came out short.
        for (int channel = 0; channel < 2 && quantised.getNumSamples() == length; ++channel)
        {
            for (int i = 0; i < length; ++i)
            {
                const auto difference = ((double) quantised.getSample (channel, i) - (double) exact.getSample (channel, i)) / step;
                sum += difference;
                sumOfSquares += difference * difference;
                error.largest = std::max (error.largest, std::abs (difference));
            }
        }

        error.mean = sum / (2.0 * length);
        // The variance is the mean of the squares less the square of the mean, over both channels'
        // 96000 samples.
        error.deviation = std::sqrt (sumOfSquares / (2.0 * length) - error.mean * error.mean);
        return error;
    };

    // Quiet noise, so that the samples' fractions of a step are spread evenly: a sine repeats a few
    // values, and loud float samples have too few bits below a 24-bit step.
    const auto quiet = makeNoise ("quiet", 0.01f);

    for (const auto& c : cases)
    {
        auto flags = arguments ({ "--bits", c.bits });

        if (c.dither != nullptr)
            flags.addArray ({ "--dither", c.dither });

        SCOPED_TRACE (flags.joinIntoString (" "));
        const auto error = errorOf ("quiet", quiet, flags);
        // With 96000 samples and a deviation of 0.5, chance moves the mean by about 0.0016 steps,
        // so a limit of 0.01 still notices a small offset without failing on noise.
        EXPECT_NEAR (error.mean, 0.0, 0.01);
        // 0.5 and 0.29 lie 0.21 apart, seven times the margin, so dither that is missing or
        // applied unasked fails here.
        EXPECT_NEAR (error.deviation, c.dithered ? 0.5 : std::sqrt (1.0 / 12.0), 0.03);
        EXPECT_LE (error.largest, c.dithered ? 1.5 : 0.5);
    }

    // Loud float samples lie exactly halfway between two 24-bit steps half of the time: rounded
    // ties to even, they offset nothing either.
    const auto loud = makeNoise ("loud", 0.9f);
    // Floats from 0.5 up to 1 are spaced 2^-24, half of a 24-bit step, hence the exact halves.
    // Rounding them always upwards would shift the mean by more than a tenth of a step, far beyond
    // the limit.
    const auto error = errorOf ("loud", loud, arguments ({ "--bits", "24" }));
    EXPECT_NEAR (error.mean, 0.0, 0.01);
    EXPECT_LE (error.largest, 0.5);

    // Dithered digital silence is a symmetric noise of -1, 0 and +1 steps.
    const auto silence = folder.getChildFile ("silence.wav");
    juce::AudioBuffer<float> zeros (2, length);
    zeros.clear();
    writeAudio (silence, zeros, sampleRate, 16);
    const auto output = folder.getChildFile ("silence-out.wav");
    ASSERT_EQ (runRenderer (arguments ({ silence.getFullPathName(), output.getFullPathName(), "--bits", "16" })).exitCode, 0);
    const auto dithered = readAudio (output).audio;
    // The map sorts its keys, so its first and last entries below are the lowest and the highest
    // step found.
    std::map<int, int> counts;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            ++counts[juce::roundToInt (dithered.getSample (channel, i) * 32768.0f)];

    // Triangular noise of +-1 step rounds to 0 about three times in four and to -1 or +1 about one
    // time in eight each. All three values must therefore occur, and no others.
    ASSERT_EQ (counts.size(), 3u);
    EXPECT_EQ (counts.begin()->first, -1);
    EXPECT_EQ (counts.rbegin()->first, 1);
    // The surplus of +1 over -1, as a share of all samples, is also the mean of the dithered
    // silence in steps.
    EXPECT_NEAR ((double) (counts[1] - counts[-1]) / (2.0 * length), 0.0, 0.01);
}

// sox warns about a float WAV header without the extension of its format chunk; Python's
// soundfile and scipy read it too. Each must read the renderer's float WAV silently and whole.
TEST (RenderCommand, FloatWavOutputReadsWithoutWarningsInStrictReaders)
{
    const auto folder = makeTestFolder();
    writeAudio (folder.getChildFile ("stereo.wav"), makeSines (2, 4801, 48000.0, 0.5f), 48000.0, 24);
    writeAudio (folder.getChildFile ("mono.wav"), makeSines (1, 4801, 44100.0, 0.5f), 44100.0, 16);

    // Distinct exit codes tell a failed render (10) from a sox warning (11); grep succeeds when it
    // finds a warning, hence the &&. Python's -W error turns any warning into an exception and so
    // into a failing exit code. The Python text sits in single quotes for the shell, so it may use
    // double quotes alone.
    const auto result = ShellScript::run (
        "for name in stereo mono; do\n"
        "  \"$R\" $name.wav $name-out.wav --quiet || exit 10\n"
        "  sox -V2 $name-out.wav -n 2>&1 | grep -i warn && exit 11\n"
        "  sox --i -s $name-out.wav\n"
        "done\n"
        "/usr/bin/python3 -W error -c '\n"
        "import soundfile, scipy.io.wavfile\n"
        "for name in (\"stereo\", \"mono\"):\n"
        "    data, rate = soundfile.read(name + \"-out.wav\")\n"
        "    scipyRate, scipyData = scipy.io.wavfile.read(name + \"-out.wav\")\n"
        "    print(len(data), str(scipyData.dtype), len(scipyData))\n"
        "'\n",
        folder);

    EXPECT_EQ (result.exitCode, 0) << result.standardError << result.outputText();
    // The first two lines are sox's sample counts, the next two come from Python for each file:
    // frames read by soundfile, then scipy's sample type and frame count. float32 confirms that
    // the data was stored as float and not converted.
    EXPECT_EQ (result.outputText(), "4801\n4801\n4801 float32 4801\n4801 float32 4801\n") << result.standardError;
}
