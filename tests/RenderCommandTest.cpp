/*
 * Checks the command-line renderer from the outside, by its exit code, its printed text and the
 * files it writes. A typical test takes a fresh folder, synthesises a signal, stores it with
 * writeAudio, starts the program through runRenderer and measures what readAudio brings back.
 * Writing and reading go through one shared format manager, while files stay in the folder of the
 * test that made them. Expected levels come from closed-form gains, so a change to the processor's
 * gain staging has to be followed in unityPathGain and in the gain formula of the parameter test.
 */
#include "support/RendererProcess.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <vector>

// velorina-render, run as a child process on real audio files that the tests write and read back.
namespace
{

    // The linear path's gain at intensity 0 and 0 dB in and out: the filters' 0.75 times +2.5 dB.
    const double unityPathGain = 0.75 * std::pow (10.0, 2.5 / 20.0);

    using CommandResult = RendererProcess::Result;

    CommandResult runRenderer (const juce::StringArray& arguments)  { return RendererProcess::run (arguments); }

    // A fresh folder for the running test inside the TMPDIR that ctest gives the suite.
    juce::File makeTestFolder()
    {
        // Google Test has a current test only while one is running, so this must be called from a
        // test body. Names of parameterised tests contain slashes, which would otherwise become
        // nested folders.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = (juce::String (info->test_suite_name()) + "_" + info->name()).replaceCharacters ("/", "_");
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("RenderCommandTest").getChildFile (name);
        // Leftovers of an earlier run have to go first: writeAudio's stream would append to an old
        // input, and the demo test expects to find a single file at its end.
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    juce::AudioFormatManager& formats()
    {
        static juce::AudioFormatManager manager;

        // The manager outlives the call, so the formats are registered on the first call alone;
        // registering them again would list each one twice.
        if (manager.getNumKnownFormats() == 0)
            manager.registerBasicFormats();

        return manager;
    }

    // Stores the buffer in the format that the file's extension selects; at 32 bits a WAV holds
    // floats, so quiet signals reach the renderer unrounded. The ASSERT macros return from the
    // function they stand in, which is why this one returns void. After a failure here the calling
    // test is marked as failed but runs on.
    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
    {
        auto* format = formats().findFormatForFileExtension (file.getFileExtension());
        ASSERT_NE (format, nullptr) << file.getFileName();

        // A FileOutputStream opens an existing file at its end, so a name can be written just once
        // per test folder.
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                                  (unsigned int) audio.getNumChannels(),
                                                                                  bits, {}, 0));
        ASSERT_NE (writer, nullptr) << file.getFileName();
        // Once created, the writer owns the stream and deletes it, so the unique_ptr has to let go
        // here; had the creation failed, it would still own the stream and free it. The writer
        // completes the file when it is destroyed, so the file is ready to use when this function
        // returns.
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    // Decoded samples as floats, whatever the file stores, beside the properties of the file
    // itself. The defaults describe a file that could not be read: no samples and a rate of 0.
    struct AudioFile
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool isFloat = false;
        juce::String formatName;
    };

    AudioFile readAudio (const juce::File& file)
    {
        AudioFile result;
        std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));

        if (reader == nullptr)
        {
            // ASSERT cannot be used in a function that returns a value. The failure is recorded
            // and an empty result goes back, which the callers' checks on the length then catch.
            ADD_FAILURE() << "cannot read " << file.getFullPathName();
            return result;
        }

        // The length claimed by the header decides how much memory is taken and is narrowed to
        // int, so this suits the short files written here but not an input whose header has been
        // inflated.
        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = (int) reader->bitsPerSample;
        result.isFloat = reader->usesFloatingPointData;
        result.formatName = reader->getFormatName();
        return result;
    }

    // A sine per channel, each channel at its own frequency so that a swap or a lost channel shows.
    juce::AudioBuffer<float> makeSines (int numChannels, int numSamples, double sampleRate, float amplitude)
    {
        // One entry per channel, so numChannels may be at most 2; a third channel would index past
        // the end of the array.
        constexpr double frequencies[] { 1000.0, 1500.0 };
        juce::AudioBuffer<float> audio (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi
                                                                            * frequencies[channel] * i / sampleRate));

        return audio;
    }

    // Root mean square of one channel over numSamples samples from start, summed in double so that
    // many tiny squares keep their precision. The range must lie inside the buffer and numSamples
    // must be above 0, as it is the divisor.
    double rms (const juce::AudioBuffer<float>& audio, int channel, int start, int numSamples)
    {
        double sum = 0.0;

        for (int i = start; i < start + numSamples; ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);

        return std::sqrt (sum / numSamples);
    }

    juce::StringArray arguments (std::initializer_list<juce::String> items)
    {
        juce::StringArray result;

        for (const auto& item : items)
            result.add (item);

        return result;
    }

    // Takes the number after the first "latency " in the printed text: "latency 60 samples" would
    // give 60. Text without that word also gives 0, the same as a reported latency of 0.
    int reportedLatency (const juce::String& output)
    {
        return output.fromFirstOccurrenceOf ("latency ", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();
    }
}

//==============================================================================
TEST (RenderCommand, WritesTheFormatOfTheOutputsExtensionWithTheInputsLengthRateAndChannels)
{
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

    // The first two rows pass no --bits and so pin the defaults: 32-bit float for WAV, 24-bit
    // integer for FLAC. "out.FLAC" shows that the case of the extension does not matter. The name
    // out.wav occurs twice, so the last render has to replace the file of the first.
    const Case cases[] {
        { "stereo.wav",  2, 44100.0, 24, "out.wav",  {},                 32, true,  "WAV file" },
        { "mono.flac",   1, 48000.0, 16, "out.flac", {},                 24, false, "FLAC file" },
        { "mono.aiff",   1, 96000.0, 24, "out.aif",  { "--bits", "16" }, 16, false, "AIFF file" },
        { "stereo.aiff", 2, 22050.0, 16, "out.FLAC", { "--bits", "16" }, 16, false, "FLAC file" },
        { "mono.wav",    1,  8000.0, 32, "out.wav",  { "--bits", "24" }, 24, false, "WAV file" },
    };

    // With the default block of 512 samples this makes 19 full blocks and a last one of 279
    // samples.
    constexpr int length = 10007; // not a whole number of blocks
    constexpr float amplitude = 0.5f;
    const auto folder = makeTestFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input + juce::String (" -> ") + c.output);
        const auto input = folder.getChildFile (c.input);
        const auto output = folder.getChildFile (c.output);
        const auto original = makeSines (c.numChannels, length, c.sampleRate, amplitude);
        writeAudio (input, original, c.sampleRate, c.inputBits);
        // The render is compared with the input as read back, not with the generated sines, so the
        // rounding to 16 or 24 bits on writing the input is not counted as an error of the
        // renderer.
        const auto stored = readAudio (input);

        auto args = arguments ({ input.getFullPathName(), output.getFullPathName() });

        for (auto* flag : c.flags)
            args.add (flag);

        const auto result = runRenderer (args);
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

        // The EXPECT on the length does not stop the test, so the condition repeats it: a shorter
        // output would be read past its end.
        for (int channel = 0; channel < c.numChannels && rendered.audio.getNumSamples() == length; ++channel)
        {
            // The largest error of any sample, which a single wrong block is enough to raise. For
            // a 16-bit output the tolerance is 0.001 + 2 / 65536, about 0.00103; the second term
            // is one quantisation step of the range from -1 to 1.
            double worst = 0.0;

            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (rendered.audio.getSample (channel, i)
                                                   - unityPathGain * stored.audio.getSample (channel, i)));

            EXPECT_LT (worst, tolerance) << "channel " << channel;
        }
    }
}

TEST (RenderCommand, ParameterFlagsSetTheProcessorsGains)
{
    // Small-signal gains of the whole chain from the gain staging's closed form: the filters leave
    // 0.75, the waveshaper is linear with slope 4/pi far below its knee.
    const auto gain = [] (double inputDb, double outputDb, double intensity, double drive, bool autoGain)
    {
        // For intensity 50, drive 5 and auto gain on, mix is 0.5 and levelDb is 0 + 2.5 + 4 * 0.5
        // = 4.5 dB, a factor of 1.679. The blend of curve and dry path is 0.5 * 1.273 + 0.5 =
        // 1.137, and with the filters' 0.75 the gain comes to about 1.431.
        const auto mix = intensity / 100.0;
        // Drive enters through the compensation alone, as (drive - 1) dB scaled by mix. Without
        // auto gain it drops out, so the row with --saturation 9 expects just the 6 dB of input
        // gain on top of the default.
        const auto levelDb = outputDb + 2.5 + (autoGain ? (drive - 1.0) * mix : 0.0);
        return 0.75 * std::pow (10.0, inputDb / 20.0) * std::pow (10.0, levelDb / 20.0)
             * (mix * 4.0 / juce::MathConstants<double>::pi + (1.0 - mix));
    };

    struct Case
    {
        std::vector<const char*> flags;
        double expectedGain;
    };

    // Oversampling is no argument of gain(): the last row expects the level to stay the same with
    // it switched on.
    const Case cases[] {
        { {},                                                                    gain (0, 0, 0, 1, false) },
        { { "--output", "-6" },                                                  gain (0, -6, 0, 1, false) },
        { { "--input", "6", "--saturation", "9" },                               gain (6, 0, 0, 9, false) },
        { { "--intensity", "100" },                                              gain (0, 0, 100, 1, false) },
        { { "--intensity", "50", "--saturation", "5", "--auto-gain", "on" },     gain (0, 0, 50, 5, true) },
        { { "--intensity", "100", "--saturation", "3", "--auto-gain", "on", "--oversampling", "8" },
                                                                                 gain (0, 0, 100, 3, true) },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int length = 24000;
    constexpr float amplitude = 0.001f; // -60 dBFS: the curve's bend is below 1e-4 even at drive 9
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("quiet.wav");
    const auto output = folder.getChildFile ("out.wav");
    const auto original = makeSines (1, length, sampleRate, amplitude);
    writeAudio (input, original, sampleRate, 32);

    for (const auto& c : cases)
    {
        auto args = arguments ({ input.getFullPathName(), output.getFullPathName() });

        for (auto* flag : c.flags)
            args.add (flag);

        SCOPED_TRACE (args.joinIntoString (" "));
        const auto result = runRenderer (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readAudio (output);
        ASSERT_EQ (rendered.audio.getNumSamples(), length);

        // Skip the first tenth, where the oversampler's filters settle.
        const auto start = length / 10;
        // The window holds 21600 samples, which is 450 whole periods of the 1 kHz sine at 48 kHz,
        // so a small phase shift in the filters does not alter the measured level. The sine's own
        // level cancels out in the ratio.
        const auto measured = rms (rendered.audio, 0, start, length - start) / rms (original, 0, start, length - start);
        // Dividing by the expected gain makes the tolerance relative: one part in ten thousand for
        // loud and quiet rows alike.
        EXPECT_NEAR (measured / c.expectedGain, 1.0, 1.0e-4) << "measured " << measured << ", expected " << c.expectedGain;
    }
}

TEST (RenderCommand, OutputIsTimeAlignedWithTheInputAtEveryOversamplingFactor)
{
    struct Case
    {
        const char* oversampling;
        // Whether the program has to report a latency above 0 for this setting.
        bool hasLatency;
    };

    const Case cases[] { { "off", false }, { "4", true }, { "8", true }, { "16", true } };

    // A smooth click: the oversampler's filters delay high frequencies a little more than the latency
    // they report, so a single-sample impulse would peak late; a click with little energy near the
    // top of the band peaks where its delay is the reported one.
    constexpr double sampleRate = 48000.0;
    constexpr int length = 12000;
    constexpr int clickCentre = 5000;
    constexpr int clickHalfWidth = 32;
    constexpr float clickLevel = 0.5f;
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("click.wav");
    const auto output = folder.getChildFile ("out.wav");

    juce::AudioBuffer<float> click (2, length);
    click.clear();

    for (int i = -clickHalfWidth; i <= clickHalfWidth; ++i)
    {
        // A raised cosine: 1 at the centre and about 0.002 at 32 samples to either side. Dividing
        // by the half width plus one puts its zeros just outside the loop, so the click joins the
        // silence without a step.
        const auto window = 0.5f + 0.5f * (float) std::cos (juce::MathConstants<double>::pi * i / (clickHalfWidth + 1));
        click.setSample (0, clickCentre + i, clickLevel * window);
        // The second channel is inverted, so that swapped channels show in the sign of the peak.
        click.setSample (1, clickCentre + i, -clickLevel * window);
    }

    writeAudio (input, click, sampleRate, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("--oversampling ") + c.oversampling);
        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName(),
                                                      "--oversampling", c.oversampling }));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The program still reports the delay of its oversampling filters although the file must
        // not contain it: the peak has to stay at sample 5000 and the length at 12000, so the
        // delayed start must be dropped and the tail rendered in full.
        EXPECT_EQ (reportedLatency (result.output) > 0, c.hasLatency) << result.output;

        const auto rendered = readAudio (output);
        ASSERT_EQ (rendered.audio.getNumSamples(), length);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = rendered.audio.getReadPointer (channel);
            // Compared by magnitude because the peak of the second channel is negative.
            const auto peak = (int) (std::max_element (samples, samples + length,
                                                       [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                     - samples);
            // The parabola needs a neighbour on both sides. In a silent output max_element returns
            // the first sample, so this check stops the test before samples[-1] is read.
            ASSERT_GT (peak, 0);
            ASSERT_LT (peak, length - 1);

            // The peak between samples, from the parabola through the three samples around it.
            const auto before = samples[peak - 1], at = samples[peak], after = samples[peak + 1];
            // The vertex lies towards the larger neighbour. With 0.4, 0.5 and 0.45 the offset is
            // 0.5 * (-0.05) / (-0.15), about 0.17 of a sample to the right; equal neighbours give
            // 0. The formula holds for negative peaks too, as the sign cancels.
            const auto peakPosition = peak + 0.5 * (before - after) / (before - 2.0 * at + after);

            EXPECT_NEAR (peakPosition, clickCentre, 0.25) << "channel " << channel;
            EXPECT_EQ (std::signbit (at), channel == 1) << "channel " << channel;
        }
    }
}

TEST (RenderCommand, BlockSizeDoesNotChangeTheResult)
{
    constexpr double sampleRate = 44100.0;
    constexpr int length = 9001;
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    writeAudio (input, makeSines (2, length, sampleRate, 0.7f), sampleRate, 32);

    // Renders the same input at one block size into a file named after it, so no run can pass by
    // reading the file of another. Full intensity and oversampling bring in the curve and the
    // filters that carry state from one block to the next. EXPECT is used because a lambda that
    // returns a value cannot ASSERT.
    const auto render = [&] (const juce::String& blockSize)
    {
        const auto output = folder.getChildFile ("out-" + blockSize + ".wav");
        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName(), "--block", blockSize,
                                                      "--oversampling", "4", "--intensity", "100", "--saturation", "6" }));
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudio (output).audio;
    };

    // The filters flush their tiny states after every block, which is all that may tell block sizes
    // apart; it stays below -80 dB of the signal. A block dropped, repeated or misplaced would not.
    const auto reference = render ("512");
    // Against the input's amplitude of 0.7 this is about -87 dB.
    constexpr double tolerance = 3.0e-5;
    ASSERT_EQ (reference.getNumSamples(), length);

    // A size of 1 puts each sample in its own block, 100 leaves a last block of one sample, 4096
    // leaves 809 samples over, and 65536, the largest accepted size, takes the whole file in a
    // single block.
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

TEST (RenderCommand, RefusesBadInputAndLeavesAnExistingOutputUntouched)
{
    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("in.wav");
    const auto existing = folder.getChildFile ("existing.wav");
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    writeAudio (input, makeSines (2, 4000, 48000.0, 0.5f), 48000.0, 24);
    writeAudio (folder.getChildFile ("three.wav"), juce::AudioBuffer<float> (3, 4000), 48000.0, 16);
    writeAudio (folder.getChildFile ("slow.wav"), makeSines (1, 400, 500.0, 0.5f), 500.0, 16);
    folder.getChildFile ("garbage.wav").replaceWithText ("this is not audio");
    folder.getChildFile ("a-file").replaceWithText ("a plain file");
    // Makes link.wav point to in.wav. Writing to the link would overwrite the input, so the
    // program has to compare where the paths lead and not how they are spelled.
    ASSERT_TRUE (input.createSymbolicLink (folder.getChildFile ("link.wav"), true));
    const juce::String precious = "an earlier render the user keeps";
    existing.replaceWithText (precious);

    // One refused command line. The exit code is 1 when the files or folders found on disk are the
    // trouble, and 2 when the arguments themselves are, which includes naming the input as the
    // output. The message is a fragment that the printed text has to contain.
    struct Case
    {
        const char* what;
        juce::StringArray args;
        int exitCode;
        const char* message;
    };

    const auto in = input.getFullPathName();
    const auto out = existing.getFullPathName();

    // Wherever the output itself is not at issue, the rows name the existing file as the output,
    // so a program that opened its output before checking everything else would destroy the text
    // in it. The ranges quoted here also appear in the help test and have to change together with
    // it.
    const Case cases[] {
        { "missing input",      arguments ({ path ("missing.wav"), out }),                 1, "does not exist" },
        { "input is a folder",  arguments ({ folder.getFullPathName(), out }),             1, "is a folder" },
        { "unreadable input",   arguments ({ path ("garbage.wav"), out }),                 1, "is not in a known audio format" },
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
    };

    // Counted once all fixtures are in place. A partial output or a temporary file left by a
    // refused run raises the count for this folder; subfolders are not searched.
    const auto filesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runRenderer (c.args);

        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains ("error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (existing.loadFileAsString(), precious);
        EXPECT_TRUE (input.existsAsFile());

        const auto filesAfter = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
        EXPECT_EQ (filesAfter.size(), filesBefore.size()) << "a file was left behind or removed";
    }
}

// A truncated WAV or AIFF file still claims the whole length in its header; past its data a reader
// hands out silence, so the render would run on for as long as the damaged header says.
TEST (RenderCommand, ATruncatedInputRendersTheSamplesItHolds)
{
    // A length field to overwrite: the four-letter chunk name, the distance in bytes from the
    // start of that name, and the byte order. In a WAV the size follows the name directly, at 4;
    // in COMM the frame count comes after the name, the chunk size and the two-byte channel count,
    // at 4 + 4 + 2 = 10.
    struct Claim { const char* chunk; int offsetInChunk; bool bigEndian; };
    struct Case { const char* extension; std::vector<Claim> claims; };

    // The length fields a damaged header overstates: the WAV's data size; the AIFF's frame count
    // and sound-data size.
    const Case cases[] {
        { ".wav",  { { "data", 4, false } } },
        { ".aiff", { { "COMM", 10, true }, { "SSND", 4, true } } },
    };

    const auto folder = makeTestFolder();
    const auto length = 4000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extension);
        const auto input = folder.getChildFile (juce::String ("truncated") + c.extension);
        const auto output = folder.getChildFile ("out.wav");
        writeAudio (input, makeSines (2, length, 48000.0, 0.5f), 48000.0, 16);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        auto* begin = static_cast<char*> (bytes.getData());

        // The samples are left as they are and the header is raised instead, which looks the same
        // to a reader as a file that was cut short. The bytes are overwritten in place, so begin
        // stays valid through the loop.
        for (const auto& claim : c.claims)
        {
            const auto chunk = std::search (begin, begin + bytes.getSize(), claim.chunk, claim.chunk + 4) - begin;
            // When the name is not found, search returns the end, whose distance equals the size,
            // so the test stops here instead of writing past the block.
            ASSERT_LT (chunk, (std::ptrdiff_t) bytes.getSize());
            const juce::uint32 huge = 0x7ffffff0;
            // Puts the number into the byte order of the file format on any host: big-endian for
            // AIFF, little-endian for WAV.
            const auto stored = claim.bigEndian ? juce::ByteOrder::swapIfLittleEndian (huge) : juce::ByteOrder::swapIfBigEndian (huge);
            bytes.copyFrom (&stored, chunk + claim.offsetInChunk, sizeof (stored));
        }

        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto result = runRenderer (arguments ({ input.getFullPathName(), output.getFullPathName() }));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // Damage of this kind is reported but not refused: the exit code is 0 and the 4000 samples
        // per channel that are present get rendered.
        EXPECT_TRUE (result.output.contains ("holds 4000 samples but its header claims")) << result.output;
        EXPECT_EQ (readAudio (output).audio.getNumSamples(), length);
    }
}

// A file name in another encoding (here a lone Latin-1 byte) is refused before it becomes a string:
// JUCE's strings assume well-formed UTF-8 and would read past the end of such a name.
TEST (RenderCommand, RefusesAnArgumentThatIsNotUtf8)
{
    juce::ChildProcess process;
    // A juce::String cannot carry the malformed name, so the shell builds it: printf turns octal
    // 351 into the single byte 0xE9, which in UTF-8 would have to be followed by two continuation
    // bytes, not by ".wav". The program's path arrives as $0, and exec replaces the shell, so the
    // exit code read below is the renderer's own.
    ASSERT_TRUE (process.start (juce::StringArray { "/bin/sh", "-c", "exec \"$0\" \"$(printf 'caf\\351.wav')\" out.wav",
                                                    VELORINA_RENDER_PATH }));
    // Reading comes before waiting: a child that fills the pipe would block until someone empties
    // it, and would then not finish.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (RendererProcess::timeoutMs);

    EXPECT_EQ (process.getExitCode(), 2u) << output;
    EXPECT_TRUE (output.contains ("error: argument 1 is not valid UTF-8 text")) << output;
}

TEST (RenderCommand, DemoWritesAFewSecondsOfStereoAndCanRunAgain)
{
    const auto folder = makeTestFolder();
    const auto output = folder.getChildFile ("velorina-demo.wav");

    // The second run finds the file of the first and has to replace it; the count after the loop
    // shows that nothing else was left beside it.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run + 1));
        const auto result = runRenderer (arguments ({ "--demo", output.getFullPathName() }));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The demo chooses its own setting here, as the default listed in the help is off.
        EXPECT_TRUE (result.output.contains ("oversampling 4x")) << result.output;

        const auto demo = readAudio (output);
        EXPECT_EQ (demo.audio.getNumChannels(), 2);
        EXPECT_GE (demo.audio.getNumSamples() / demo.sampleRate, 3.0);
        EXPECT_LE (demo.audio.getNumSamples() / demo.sampleRate, 10.0);
        // Rules out a file of the right length that is silent or nearly so.
        EXPECT_GT (demo.audio.getMagnitude (0, demo.audio.getNumSamples()), 0.1f);
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (RenderCommand, HelpListsEveryFlagWithItsRangeAndDefault)
{
    const auto result = runRenderer (arguments ({ "--help" }));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Flags and descriptions are searched for as separate fragments, so the spacing and the order
    // of the help text may change without breaking the test.
    const char* expectedLines[] {
        "--input DB", "-12 to 12 dB in steps of 0.1 (default 0 dB)",
        "--saturation X", "1 to 10 in steps of 0.1 (default 1)",
        "--intensity PCT", "0 to 100 % in steps of 1 (default 0 %)",
        "--output DB",
        "--color X", "0.1 to 10 in steps of 0.1 (default 1)",
        "--auto-gain on|off", "on or off (default off)",
        "--oversampling off|4|8|16", "off, 4, 8 or 16 times, also written 4x or x4 (default off)",
        "--block N", "1 to 65536 (default 512)",
        "--bits 16|24|32", "--demo OUT",
    };

    for (const auto* expected : expectedLines)
        EXPECT_TRUE (result.output.contains (expected)) << "missing: " << expected;
}
