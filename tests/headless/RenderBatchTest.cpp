/*
 * Runs the command-line renderer through shell scripts in a fresh folder per test and judges it by
 * what a caller sees: exit code, standard output, standard error and the files left behind. The
 * tests share one scheme of exit codes: 0 when everything rendered, 1 when a file failed, 2 when
 * the command was refused before rendering, and 128 plus the number for a signal. Inputs are
 * generated sines, and rendered results are compared with single renders or by name, depth and
 * length, so no reference audio is stored.
 */
#include "support/AudioFiles.h"
#include "support/RendererProcess.h"
#include "support/ShellScript.h"

#include <gtest/gtest.h>

// velorina-render IN... --out-dir DIR: many files at once, run as a child process on real files.
// Built with ThreadSanitizer, the renderer runs these batches on several threads under it.
namespace
{
    using namespace AudioFiles;

    // One generated input; path is relative to the folder given to writeInputs and may name
    // subfolders, which are created.
    struct Input
    {
        const char* path;
        int numChannels;
        double sampleRate;
        int bits;
    };

    void writeInputs (const juce::File& folder, std::initializer_list<Input> inputs)
    {
        for (const auto& input : inputs)
        {
            const auto file = folder.getChildFile (input.path);
            file.getParentDirectory().createDirectory();
            // The length depends on the channel count: 2300 samples for mono and 2600 for stereo.
            // The JSON test relies on the 2600 and on the 0.6 level, so a change here changes its
            // expected numbers.
            writeAudio (file, makeSines (input.numChannels, 2000 + 300 * input.numChannels, input.sampleRate, 0.6f),
                        input.sampleRate, input.bits);
        }
    }

    // True when both files have the same format, depth and shape and every sample is equal, with
    // no tolerance. A batch must not alter a render, whichever thread it runs on.
    bool sameSamples (const juce::File& a, const juce::File& b)
    {
        const auto first = readAudio (a), second = readAudio (b);

        // Comes first because the loops below index both files by the first one's size.
        if (first.audio.getNumChannels() != second.audio.getNumChannels()
            || first.audio.getNumSamples() != second.audio.getNumSamples()
            || first.bitsPerSample != second.bitsPerSample || first.formatName != second.formatName)
            return false;

        for (int channel = 0; channel < first.audio.getNumChannels(); ++channel)
            for (int i = 0; i < first.audio.getNumSamples(); ++i)
                if (first.audio.getSample (channel, i) != second.audio.getSample (channel, i))
                    return false;

        return true;
    }

    // Shared by the batch and the single renders it is compared with; different settings would
    // make the samples differ.
    const char* const renderSetting = "--oversampling 4 --saturation 6 --intensity 70";

    // The keys of a JSON object in their stored order, and an empty list for anything else.
    // Comparing two of these lists compares the shape of two objects whatever their values are.
    juce::StringArray propertyNames (const juce::var& object)
    {
        juce::StringArray names;

        if (auto* properties = object.getDynamicObject())
            for (const auto& property : properties->getProperties())
                names.add (property.name.toString());

        return names;
    }
}

TEST (RenderBatch, RendersAFolderTreeAndFilesFileByFileAsSingleRendersDo)
{
    const auto folder = makeTestFolder();
    // clang-format off
    writeInputs (folder.getChildFile ("stems"), { { "drums.wav", 2, 48000.0, 24 },
                                                  { "bass/di.flac", 1, 44100.0, 16 },
                                                  { "bass/amp/mic.aiff", 2, 96000.0, 24 },
                                                  { "keys.ogg", 2, 48000.0, 16 } });
    // clang-format on
    folder.getChildFile ("stems/notes.txt").replaceWithText ("not audio");
    writeInputs (folder, { { "vocal.wav", 1, 48000.0, 16 } });

    const auto batch = ShellScript::run (juce::String ("\"$R\" stems vocal.wav --out-dir out --recursive --suffix -tube --jobs 3 ")
                                             + renderSetting,
                                         folder);
    // Stops here on failure, since the checks below read the files this batch writes.
    ASSERT_EQ (batch.exitCode, 0) << batch.standardError << batch.outputText();

    // Each output keeps the input's place below its folder, its name, its format and its samples'
    // depth (Ogg becomes 32-bit float WAV): the single render of each, at that depth, is the same.
    EXPECT_EQ (filesBelow (folder.getChildFile ("out")).joinIntoString (" "),
               "bass/amp/mic-tube.aiff bass/di-tube.flac drums-tube.wav keys-tube.wav vocal-tube.wav");

    // An input, the batch's output for it, and the depth that output must have.
    struct Pair
    {
        const char* input;
        const char* output;
        int bits;
    };

    const Pair pairs[] {
        { "stems/drums.wav", "out/drums-tube.wav", 24 },
        { "stems/bass/di.flac", "out/bass/di-tube.flac", 16 },
        { "stems/bass/amp/mic.aiff", "out/bass/amp/mic-tube.aiff", 24 },
        { "stems/keys.ogg", "out/keys-tube.wav", 32 },
        { "vocal.wav", "out/vocal-tube.wav", 16 },
    };

    for (const auto& [input, output, bits] : pairs)
    {
        SCOPED_TRACE (input);
        // Taken from the output, so the Ogg input is rendered to single.wav. The drums, the keys
        // and the vocal all use that name in turn, so each comparison has to happen before the
        // next pass replaces the file.
        const auto extension = juce::File (output).getFileExtension();
        const auto single = ShellScript::run (juce::String ("\"$R\" ") + input + " single" + extension + " --quiet --bits "
                                                  + juce::String (bits) + " " + renderSetting,
                                              folder);
        ASSERT_EQ (single.exitCode, 0) << single.standardError;
        EXPECT_EQ (readAudio (folder.getChildFile (output)).bitsPerSample, bits);
        EXPECT_TRUE (sameSamples (folder.getChildFile (output), folder.getChildFile ("single" + extension)));
        // The table shows an input by its file name alone, di.flac for stems/bass/di.flac.
        EXPECT_TRUE (batch.outputText().contains (juce::File (input).getFileName())) << batch.outputText();
    }

    EXPECT_TRUE (batch.outputText().contains ("file                       in peak    in RMS  out peak   out RMS      time  result"))
        << batch.outputText();
    // Four files from the folder and one given by itself; notes.txt is not counted, neither as a
    // file nor as a failure.
    EXPECT_TRUE (batch.outputText().contains ("5 files, 0 failures; ")) << batch.outputText();
    EXPECT_TRUE (batch.outputText().contains (" of audio in ")) << batch.outputText();

    // Without --recursive a folder gives only the files directly in it; --bits gives every output
    // one depth.
    const auto flat = ShellScript::run ("\"$R\" stems --out-dir flat --quiet --bits 16", folder);
    ASSERT_EQ (flat.exitCode, 0) << flat.standardError;
    // The two files under bass are left out. Drums would otherwise stay at 24 bits and keys become
    // 32-bit, so the two depths below show that --bits overrides both.
    EXPECT_EQ (filesBelow (folder.getChildFile ("flat")).joinIntoString (" "), "drums.wav keys.wav");
    EXPECT_EQ (readAudio (folder.getChildFile ("flat/drums.wav")).bitsPerSample, 16);
    EXPECT_EQ (readAudio (folder.getChildFile ("flat/keys.wav")).bitsPerSample, 16);
}

TEST (RenderBatch, AFileThatFailsDoesNotStopTheOthers)
{
    const auto folder = makeTestFolder();
    writeInputs (folder, { { "a.wav", 2, 48000.0, 24 }, { "c.wav", 1, 48000.0, 16 } });
    // The name says audio but the content does not, so this file enters the batch and fails when
    // it is opened.
    folder.getChildFile ("b.wav").replaceWithText ("not audio");
    // A well-formed file that fails for another reason: the renderer turns down three channels.
    juce::AudioBuffer<float> threeChannels (3, 100);
    threeChannels.clear();
    writeAudio (folder.getChildFile ("d.wav"), threeChannels, 48000.0, 16);

    const auto result = ShellScript::run ("\"$R\" a.wav b.wav missing.wav c.wav d.wav --out-dir out --jobs 2", folder);
    // A missing input counts as one failed file with exit code 1. It does not refuse the whole
    // command, which would give 2.
    EXPECT_EQ (result.exitCode, 1) << result.standardError;

    // The three failures leave no file in the output folder, not even an empty one.
    EXPECT_EQ (filesBelow (folder.getChildFile ("out")).joinIntoString (" "), "a.wav c.wav");
    const auto table = result.outputText();
    EXPECT_TRUE (table.contains ("b.wav")) << table;
    EXPECT_TRUE (table.contains ("error: input \"" + folder.getChildFile ("b.wav").getFullPathName() + "\" is not in a known audio format")) << table;
    EXPECT_TRUE (table.contains ("error: input \"" + folder.getChildFile ("missing.wav").getFullPathName() + "\" does not exist")) << table;
    EXPECT_TRUE (table.contains ("has 3 channels")) << table;
    EXPECT_TRUE (table.contains ("5 files, 3 failures; ")) << table;
    EXPECT_TRUE (result.standardError.contains ("error: 3 of 5 files failed; the others were rendered")) << result.standardError;
}

// A folder rendered into itself with a suffix gets its outputs beside its inputs. A file whose name
// is not UTF-8 (a Latin-1 byte here) is one of the batch's files: it fails with its name shown,
// and the others are rendered.
TEST (RenderBatch, RendersAFolderIntoItselfAndNamesAFileWhoseNameIsNotUtf8)
{
    const auto folder = makeTestFolder();
    writeInputs (folder.getChildFile ("stems"), { { "a.wav", 2, 48000.0, 16 }, { "b.flac", 1, 48000.0, 16 } });

    // The suffix is what makes this allowed: a.wav becomes a-t.wav and no input is replaced. The
    // exact list also shows that fresh outputs are not taken as inputs, since there is no
    // a-t-t.wav.
    const auto itself = ShellScript::run ("\"$R\" stems --out-dir stems --suffix -t --quiet", folder);
    EXPECT_EQ (itself.exitCode, 0) << itself.standardError;
    EXPECT_EQ (filesBelow (folder.getChildFile ("stems")).joinIntoString (" "), "a-t.wav a.wav b-t.flac b.flac");

    // The shell's printf makes the name, because a juce::String holds Unicode text and cannot
    // carry a lone byte. Octal 351 is hexadecimal e9, which the messages below show as the four
    // characters \xe9.
    const auto latin1 = ShellScript::run ("mkdir named; cp stems/a.wav named/good.wav; cp stems/a.wav \"named/$(printf 'caf\\351.wav')\";"
                                          " \"$R\" named --out-dir out",
                                          folder);
    EXPECT_EQ (latin1.exitCode, 1) << latin1.standardError;
    EXPECT_EQ (filesBelow (folder.getChildFile ("out")).joinIntoString (" "), "good.wav");
    EXPECT_TRUE (latin1.outputText().contains ("caf\\xe9.wav")) << latin1.outputText();
    EXPECT_TRUE (latin1.outputText().contains ("2 files, 1 failure")) << latin1.outputText();
    EXPECT_TRUE (latin1.standardError.contains ("error: the name of \"" + folder.getChildFile ("named").getFullPathName()
                                                + "/caf\\xe9.wav\" is not UTF-8 text"))
        << latin1.standardError;
}

// Each of these commands must be refused with exit code 2 while the folder is still as it was.
// That needs the full list of outputs worked out and checked before the first render starts.
TEST (RenderBatch, RefusesAClashOrAnOverwrittenInputBeforeAnythingRenders)
{
    const auto folder = makeTestFolder();
    writeInputs (folder, { { "one/take.wav", 2, 48000.0, 24 }, { "two/take.wav", 2, 48000.0, 24 }, { "solo.flac", 1, 48000.0, 16 } });
    folder.getChildFile ("empty").createDirectory();
    folder.getChildFile ("a-file").replaceWithText ("a plain file");

    struct Case
    {
        // Pasted into a shell command after the renderer's name, so spaces separate the arguments.
        const char* arguments;
        // A part of the expected message, not all of it.
        const char* message;
    };

    // The first three cases clash in different ways: two files with one name, two folders with the
    // same file inside, and one file given twice. In the next two the output path is the input
    // itself. The last two use batch options on a single render.
    const Case cases[] {
        { "one/take.wav two/take.wav --out-dir out", "would both be written to" },
        { "one two --out-dir out", "would both be written to" },
        { "solo.flac solo.flac --out-dir out", "would both be written to" },
        { "one/take.wav --out-dir one", "would replace that input itself; nothing was rendered: give --suffix or another --out-dir" },
        { "one --out-dir one", "would replace that input itself; nothing was rendered: give --suffix or another --out-dir" },
        { "- --out-dir out", "standard input (\"-\") cannot be part of a batch" },
        { "empty --out-dir out", "no audio files to render in empty" },
        { "solo.flac --out-dir a-file", "--out-dir \"a-file\" is not a folder" },
        { "solo.flac --out-dir out --suffix x/y", "--suffix \"x/y\" holds a path separator" },
        { "solo.flac --out-dir out --bits 32", "--bits \"32\" is not accepted for FLAC output" },
        { "solo.flac --out-dir out --jobs 0", "--jobs 0 is out of range; accepted 1 to 256" },
        { "solo.flac --out-dir out --jobs 257", "accepted 1 to 256" },
        { "solo.flac out.wav --jobs 2", "--jobs belongs to a batch: give the files (or folders) and --out-dir DIR" },
        { "solo.flac out.wav --recursive", "--recursive belongs to a batch" },
    };

    // Taken once, after the inputs are written, and valid for the whole loop because no case may
    // add a file.
    const auto before = filesBelow (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto result = ShellScript::run (juce::String ("\"$R\" ") + c.arguments, folder);
        EXPECT_EQ (result.exitCode, 2) << result.standardError;
        EXPECT_TRUE (result.standardError.contains (c.message)) << result.standardError;
        EXPECT_EQ (filesBelow (folder), before) << "a file was written";
        // Not even the output folder may be created by a refused command.
        EXPECT_FALSE (folder.getChildFile ("out").exists());
    }

    // The documented bounds of --jobs render.
    for (const auto* jobs : { "1", "256" })
        EXPECT_EQ (ShellScript::run (juce::String ("\"$R\" solo.flac --quiet --out-dir out --jobs ") + jobs, folder).exitCode, 0) << jobs;
}

// --json puts the summary (and a batch's table) on standard output as one document; --quiet leaves
// only errors and warnings, on standard error.
TEST (RenderBatch, JsonAndQuietForBatchesAndSingleRenders)
{
    const auto folder = makeTestFolder();
    writeInputs (folder, { { "a.wav", 2, 48000.0, 24 }, { "b.flac", 1, 44100.0, 16 } });
    folder.getChildFile ("bad.wav").replaceWithText ("not audio");

    // The first 1000 bytes of a.wav: a header that claims more than the file holds.
    juce::MemoryBlock whole;
    // Stereo at 24 bits takes 6 bytes a frame, so 1000 bytes hold at most 166 of the 2600 frames.
    // The file still opens, and must render with a warning instead of failing.
    folder.getChildFile ("a.wav").loadFileAsData (whole);
    folder.getChildFile ("cut.wav").replaceWithData (whole.getData(), 1000);

    // The files array keeps the order of the command line, so indices 0 to 3 below are a.wav,
    // b.flac, bad.wav and cut.wav.
    const auto batch = ShellScript::run ("\"$R\" a.wav b.flac bad.wav cut.wav --out-dir out --json --oversampling x8", folder);
    EXPECT_EQ (batch.exitCode, 1);
    const auto document = juce::JSON::parse (batch.outputText());
    ASSERT_TRUE (document.isObject()) << batch.outputText();

    // Given as x8 and reported as 8x: the document holds the renderer's own spelling, not the
    // user's.
    EXPECT_EQ (document["settings"]["oversampling"].toString(), "8x");
    // Not given on the command line, so this is the default; settings lists such values too.
    EXPECT_EQ ((double) document["settings"]["saturation"], 1.0);
    const auto* files = document["files"].getArray();
    ASSERT_NE (files, nullptr);
    ASSERT_EQ (files->size(), 4);
    EXPECT_EQ ((*files)[0]["input"].toString(), folder.getChildFile ("a.wav").getFullPathName());
    EXPECT_EQ ((*files)[0]["output"].toString(), folder.getChildFile ("out/a.wav").getFullPathName());
    EXPECT_TRUE ((bool) (*files)[0]["ok"]);
    EXPECT_EQ ((int) (*files)[1]["channels"], 1);
    EXPECT_EQ ((double) (*files)[1]["sampleRate"], 44100.0);
    EXPECT_EQ ((*files)[1]["oversampling"].toString(), "8x");
    EXPECT_GT ((int) (*files)[1]["latencySamples"], 0);
    // A peak of 0.6 is about -4.4 dB. The tolerance allows for samples that miss the crest of a
    // sine.
    EXPECT_NEAR ((double) (*files)[0]["inputPeakDb"], juce::Decibels::gainToDecibels (0.6), 0.1);
    EXPECT_FALSE ((bool) (*files)[2]["ok"]);
    EXPECT_TRUE ((*files)[2]["error"].toString().contains ("is not in a known audio format"));
    EXPECT_TRUE ((bool) (*files)[3]["ok"]);
    // The warning belongs to cut.wav's own entry and must not show up on another file.
    EXPECT_EQ ((*files)[0]["warnings"].size(), 0);
    ASSERT_EQ ((*files)[3]["warnings"].size(), 1);
    EXPECT_TRUE ((*files)[3]["warnings"][0].toString().contains ("before the 2600 its header claims")) << (*files)[3]["warnings"][0].toString();
    EXPECT_EQ ((int) (*files)[3]["nonFiniteInputSamples"], 0);
    EXPECT_EQ ((int) document["summary"]["files"], 4);
    // Only bad.wav counts as failed; a file with a warning is a success.
    EXPECT_EQ ((int) document["summary"]["failures"], 1);
    EXPECT_GT ((double) document["summary"]["realTimeFactor"], 0.0);
    EXPECT_EQ (document["error"].toString(), "1 of 4 files failed; the others were rendered");
    EXPECT_EQ (propertyNames ((*files)[2]), propertyNames ((*files)[0])) << "a failed file has another shape";
    // Values that do not apply are present but null, so a reader finds the same keys in every
    // entry: a failed file has no channels, a rendered one no error.
    EXPECT_TRUE ((*files)[2]["channels"].isVoid() && (*files)[0]["error"].isVoid());
    EXPECT_TRUE (batch.standardError.contains ("error: 1 of 4 files failed")) << batch.standardError;
    EXPECT_TRUE (batch.standardError.contains ("warning: input \"" + folder.getChildFile ("cut.wav").getFullPathName() + "\" ended after"))
        << batch.standardError;

    // The table marks a file that rendered with a warning.
    const auto table = ShellScript::run ("\"$R\" a.wav cut.wav --out-dir table", folder);
    // Warnings alone leave the exit code at 0.
    EXPECT_EQ (table.exitCode, 0) << table.standardError;
    EXPECT_TRUE (table.outputText().contains ("  ok, input incomplete\n")) << table.outputText();

    const auto single = ShellScript::run ("\"$R\" a.wav single.wav --json", folder);
    ASSERT_EQ (single.exitCode, 0) << single.standardError;
    const auto summary = juce::JSON::parse (single.outputText());
    ASSERT_TRUE (summary.isObject()) << single.outputText();
    EXPECT_EQ (summary["files"].getArray()->size(), 1);
    // 2600 samples at 48000 Hz, about 0.054 seconds.
    EXPECT_NEAR ((double) summary["files"][0]["seconds"], 2600.0 / 48000.0, 1.0e-9);
    EXPECT_EQ (summary["files"][0]["input"].toString(), folder.getChildFile ("a.wav").getFullPathName());
    // A single render's document has the batch's top-level keys, with one entry in files.
    EXPECT_EQ (propertyNames (summary), propertyNames (document));
    EXPECT_EQ (single.standardError, "");

    // Whatever ends the command, the document has the same shape, and says what ended it.
    struct Failing
    {
        const char* arguments;
        int exitCode;
        // 1 when a render was tried and failed, 0 when the command was refused before any file was
        // taken up; this goes with exit codes 1 and 2.
        int numFiles;
        const char* error;
    };

    const Failing failing[] {
        { "bad.wav single.wav --json", 1, 1, "is not in a known audio format" },
        { "a.wav missing/single.wav --json", 1, 1, "the folder" },
        { "a.wav a.wav --out-dir collide --json", 2, 0, "would both be written to" },
        { "a.wav single.wav --json --saturation 11", 2, 0, "--saturation 11 is out of range" },
    };

    for (const auto& f : failing)
    {
        SCOPED_TRACE (f.arguments);
        const auto result = ShellScript::run (juce::String ("\"$R\" ") + f.arguments, folder);
        EXPECT_EQ (result.exitCode, f.exitCode) << result.standardError;
        const auto failed = juce::JSON::parse (result.outputText());
        ASSERT_TRUE (failed.isObject()) << result.outputText();
        EXPECT_EQ (propertyNames (failed), propertyNames (document));
        // Must hold before files[0] is read below.
        ASSERT_EQ (failed["files"].size(), f.numFiles);
        EXPECT_TRUE (failed["error"].toString().contains (f.error)) << failed["error"].toString();

        if (f.numFiles == 1)
        {
            EXPECT_EQ (propertyNames (failed["files"][0]), propertyNames ((*files)[0]));
            EXPECT_FALSE ((bool) failed["files"][0]["ok"]);
            // With a single file its error is the document's error as well, while a batch gives a
            // count such as 1 of 4 there.
            EXPECT_EQ (failed["files"][0]["error"], failed["error"]);
        }
    }

    // Quiet: nothing on standard output, errors and warnings still on standard error.
    const auto quiet = ShellScript::run ("\"$R\" a.wav bad.wav --out-dir quiet --quiet && exit 3;"
                                         " \"$R\" a.wav loud.wav --quiet --output 12 --bits 24",
                                         folder);
    // The script reaches 0 only if the first command fails and the second succeeds: a batch that
    // wrongly succeeded would end it with 3. The 12 given to --output drives the second render
    // into clipping, which is a warning and no failure.
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_EQ (quiet.outputText(), "");
    EXPECT_TRUE (quiet.standardError.contains ("error: input \"" + folder.getChildFile ("bad.wav").getFullPathName())) << quiet.standardError;
    EXPECT_TRUE (quiet.standardError.contains ("samples clipped in the 24-bit output")) << quiet.standardError;
    EXPECT_FALSE (quiet.standardError.contains ("velorina-render:")) << quiet.standardError;
}

// A signal that asks a batch to stop (a closed terminal's SIGHUP too) stops every render, leaves no
// file behind, and exits with 128 + its number; one ignored from the start, as nohup ignores
// SIGHUP, is left ignored and the batch completes. Each input comes through a FIFO from a writer
// that pauses part-way, so that the signal finds both renders begun and waiting for more.
TEST (RenderBatch, ASignalThatAsksToStopLeavesNoFileAndExitsWith128PlusItsNumber)
{
    const auto folder = makeTestFolder();
    // 48000 stereo frames at 16 bits are 192000 bytes, so the 100000 bytes a writer sends before
    // its pause hold a little over half of the audio.
    writeAudio (folder.getChildFile ("in.wav"), makeSines (2, 48000, 48000.0, 0.5f), 48000.0, 16);

    struct Case
    {
        const char* signal;
        const char* prefix;   // before the command
        int pauseSeconds;     // the writers' pause, which a render waits out unless the signal stops it
        int exitCode;
    };

    // SIGHUP is 1, SIGINT 2, SIGQUIT 3 and SIGTERM 15, which gives 129, 130, 131 and 143. The
    // nohup case has to wait its pause out, so that one is short.
    const Case cases[] {
        { "HUP", "", 30, 129 },
        { "INT", "", 30, 130 },
        { "QUIT", "", 30, 131 },
        { "TERM", "", 30, 143 },
        { "HUP", "nohup", 1, 0 },
    };

    // Job control, so that background jobs are not started with SIGINT and SIGQUIT ignored and
    // each writer can be stopped with its pause.
    const juce::String script ("set -m; rm -rf out a.wav b.wav; mkfifo a.wav b.wav; writers=;"
                               " for f in a b; do { head -c 100000 in.wav; sleep PAUSE; tail -c +100001 in.wav; } > $f.wav & writers=\"$writers $!\"; done;"
                               " PREFIX \"$R\" a.wav b.wav --out-dir out --jobs 2 > /dev/null 2> err.txt & pid=$!;"
                               " for i in $(seq 1000); do [ \"$(ls -A out 2>/dev/null | wc -l)\" = 2 ] && break; sleep 0.01; done;"
                               " kill -SIGNAL $pid; wait $pid; echo $?; for writer in $writers; do kill -- -$writer 2>/dev/null; done");

    // The cases share one folder, so the script first removes the last case's pipes and output. It
    // sends the signal once two entries appear in out, waiting up to about 10 seconds (1000 times
    // 0.01), then prints the renderer's exit code. Last it kills each writer's process group, or a
    // 30-second sleep would outlive the case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.prefix) + " SIG" + c.signal);
        // The placeholders are plain text replaced in the script, so none of those words may
        // appear elsewhere in it.
        const auto result = ShellScript::run (script.replace ("PREFIX", c.prefix).replace ("PAUSE", juce::String (c.pauseSeconds)).replace ("SIGNAL", c.signal),
                                              folder);
        const auto messages = folder.getChildFile ("err.txt").loadFileAsString();
        // The renderer's own output is discarded, so the script's output is just the echoed exit
        // code.
        EXPECT_EQ (result.outputText().trim(), juce::String (c.exitCode)) << messages;
        EXPECT_EQ (filesBelow (folder.getChildFile ("out")).joinIntoString (" "), c.exitCode == 0 ? "a.wav b.wav" : "");
        // The message must appear exactly when the signal stopped the batch, and must be absent
        // under nohup.
        EXPECT_EQ (messages.contains (juce::String ("error: interrupted by SIG") + c.signal), c.exitCode != 0) << messages;

        if (c.exitCode == 0)
        {
            // The full length shows that the render went on after the ignored signal and read the
            // part sent after the pause.
            EXPECT_EQ (readAudio (folder.getChildFile ("out/b.wav")).audio.getNumSamples(), 48000);
        }
    }
}
