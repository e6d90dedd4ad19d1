/*
 * Drives whole plug-in instances through sequences that hosts produce and checks that audio
 * output, editor state and the shared size file stay correct. The tests play both sides: the test
 * body acts as the message thread and calls the timers by hand, while helper threads process
 * audio, prepare the processor or read the file. A comparison against an untouched twin, a minimum
 * count of work done and atomic flags keep the results meaningful in spite of the concurrency.
 * Editors belong to the caller and are closed before their processor, and the temporary folder is
 * set up before the first editor writes its size.
 */
#include "editor/EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSizeFile.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"
#include "support/HostAudioThread.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

using namespace ProcessorTestSupport;

// What real hosts do that a plug-in must survive: processing after releasing the resources,
// preparing from a thread of their own while the editor is open, opening and closing the editor
// while audio runs, and several instances sharing one window-size file.
namespace
{
    constexpr int hostBlockSize = 512;

    std::unique_ptr<VelorinaAudioProcessorEditor> openEditor (VelorinaAudioProcessor& processor)
    {
        // JUCE hands back the editor already open if there is one, so call this with no editor
        // open on the processor; otherwise two owners would delete the same editor. An editor of
        // another type comes back as null, which the tests check.
        auto* editor = dynamic_cast<VelorinaAudioProcessorEditor*> (processor.createEditorIfNeeded());
        return std::unique_ptr<VelorinaAudioProcessorEditor> (editor);
    }

    bool hasAValidSize (const VelorinaAudioProcessorEditor& editor)
    {
        // Both ends of each range count as valid, so 300 x 524 and 900 x 1573 pass.
        return editor.getWidth() >= 300 && editor.getWidth() <= 900 && editor.getHeight() >= 524 && editor.getHeight() <= 1573;
    }
}

TEST (HostMisuse, ProcessingAfterReleasingTheResourcesGivesTheOutputOfAnInstanceNeverReleased)
{
    // clang-format off
    struct Case { const char* name; float choice; bool prepareAgain; };
    // Choice 1 runs without oversampling and choice 4 with sixteen times, so both paths are
    // released.
    const Case cases[] { { "released between blocks", 1.0f, false }, { "released between blocks, x16", 4.0f, false },
                         { "released, then prepared again", 1.0f, true }, { "released, then prepared again, x16", 4.0f, true } };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelorinaAudioProcessor released, neverReleased;

        // Both instances get identical settings, which leaves the release as the one difference
        // between them.
        for (auto* processor : { &released, &neverReleased })
        {
            prepareWithChoice (*processor, 48000.0, hostBlockSize, c.choice);
            setParameter (*processor, ParameterIDs::intensity, 100.0f);
            setParameter (*processor, ParameterIDs::saturation, 5.0f);
        }

        const auto input = makeTestSignal (2, hostBlockSize * 8, 48000.0, 0.9f);
        auto a = input, b = input;
        // These buffers refer to the samples of a and b instead of copying them, so processing
        // writes its result straight into the full-length signals compared below. Of the 4096
        // samples, the first 2048 run before the release.
        juce::AudioBuffer<float> firstHalfA (a.getArrayOfWritePointers(), 2, 0, hostBlockSize * 4);
        juce::AudioBuffer<float> firstHalfB (b.getArrayOfWritePointers(), 2, 0, hostBlockSize * 4);
        processInBlocks (released, firstHalfA, hostBlockSize);
        processInBlocks (neverReleased, firstHalfB, hostBlockSize);

        released.releaseResources();

        // Preparing resets state, so the twin is prepared as well; otherwise the outputs could
        // differ for a reason other than the release.
        if (c.prepareAgain)
            for (auto* processor : { &released, &neverReleased })
                processor->prepareToPlay (48000.0, hostBlockSize);

        juce::AudioBuffer<float> secondHalfA (a.getArrayOfWritePointers(), 2, hostBlockSize * 4, hostBlockSize * 4);
        juce::AudioBuffer<float> secondHalfB (b.getArrayOfWritePointers(), 2, hostBlockSize * 4, hostBlockSize * 4);
        processInBlocks (released, secondHalfA, hostBlockSize);
        processInBlocks (neverReleased, secondHalfB, hostBlockSize);

        // The match must be exact, not approximate. ASSERT stops at the first difference, which
        // keeps thousands of follow-up failures out of the log.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << ", sample " << i;
        // Guards against an empty success: two buffers that were both left unprocessed would also
        // be equal.
        EXPECT_NE (a.getSample (0, input.getNumSamples() - 1), input.getSample (0, input.getNumSamples() - 1));
        EXPECT_EQ (released.getOutputLevelLeft(), neverReleased.getOutputLevelLeft());
    }
}

TEST (HostMisuse, PreparingFromAnotherThreadWhileTheEditorIsOpen)
{
    constexpr auto duration = std::chrono::milliseconds (1500);
    constexpr double rates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int blockSizes[] { 1, 64, 256, 512, 2048 };

    // Declared first and so destroyed last: the editor below still finds the temporary folder when
    // it closes.
    ScopedTestTempDirectory temp;
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (48000.0, hostBlockSize);
    setParameter (processor, ParameterIDs::intensity, 100.0f);
    auto editor = openEditor (processor);
    EditorInternals internals (*editor);
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> stopPreparing { false };
    std::atomic<int> preparations { 0 };
    int editorTicks = 0;
    // Each flag stays false once a pass has failed. The checks wait until the thread is joined,
    // because leaving the test early with a joinable std::thread would end the whole program.
    auto sizesValid = true, tubeLevelsFinite = true;

    {
        HostAudioThread audio (processor, { 5, hostBlockSize });
        std::thread hostThread ([&] {
            // Each thread has its own generator, since juce::Random is not meant to be shared
            // between threads. The fixed seed repeats the same series of settings, though not the
            // same timing.
            juce::Random random (3);

            while (! stopPreparing.load())
            {
                // nextInt (n) gives 0 to n - 1, so the index stays inside the array.
                processor.prepareToPlay (rates[random.nextInt ((int) std::size (rates))],
                                         blockSizes[random.nextInt ((int) std::size (blockSizes))]);
                preparations.fetch_add (1);
            }
        });

        // The message thread meanwhile: the editor's timer, the processor's own switch sequence
        // (which prepares again from here) and now and then a new oversampling choice.
        juce::Random random (4);
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            // About one pass in fifty picks a choice from 1 to 4, which leaves many switch
            // sequences room to advance before the next change restarts them.
            if (random.nextInt (50) == 0)
                setParameter (processor, ParameterIDs::oversampling, (float) (1 + random.nextInt (4)));

            processor.timerCallback();
            editor->timerCallback();
            deliverPendingMessages();
            ++editorTicks;

            sizesValid = sizesValid && hasAValidSize (*editor);
            tubeLevelsFinite = tubeLevelsFinite && std::isfinite (internals.tubeLevelLeft) && std::isfinite (internals.tubeLevelRight);
        }

        // The flag has to be set before the join, or the preparing loop would never end.
        stopPreparing.store (true);
        hostThread.join();
        // A minimum number of blocks shows that audio really ran against the preparations; a
        // stalled thread would otherwise pass unnoticed.
        EXPECT_GT (audio.blocks(), 50);
        EXPECT_TRUE (audio.allFinite());
    }

    RecordProperty ("preparations", preparations.load());
    RecordProperty ("editorTicks", editorTicks);
    EXPECT_GT (preparations.load(), 50);
    EXPECT_GT (editorTicks, 50);
    EXPECT_TRUE (sizesValid);
    EXPECT_TRUE (tubeLevelsFinite);
}

TEST (HostMisuse, EditorsOpenedAndClosedWhileAudioRunsShowTheCurrentControls)
{
    constexpr int openings = 24, ticksPerOpening = 3;
    constexpr float inputs[] { -12.0f, -7.5f, 0.0f, 3.0f, 12.0f };
    constexpr float drives[] { 1.0f, 2.5f, 6.0f, 10.0f };
    constexpr float intensities[] { 0.0f, 42.0f, 100.0f };
    constexpr float outputs[] { -12.0f, -1.5f, 4.0f, 12.0f };
    constexpr float colours[] { 0.1f, 1.0f, 2.5f, 10.0f };

    ScopedTestTempDirectory temp;
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (48000.0, hostBlockSize);
    HostAudioThread audio (processor, { 5, hostBlockSize });
    juce::Random random (8);

    // All draws come from one generator with a fixed seed, so a failing opening can be reproduced
    // by its number.
    const auto pick = [&random] (const auto& values) { return values[random.nextInt ((int) std::size (values))]; };

    for (int opening = 0; opening < openings; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening));

        // The host changes the controls while no editor is open, right before opening one: the
        // audio thread may not have run a block since.
        const auto input = pick (inputs), drive = pick (drives), intensity = pick (intensities),
                   output = pick (outputs), colour = pick (colours);
        const auto autoGain = random.nextBool();
        // Gives 1 to 4, used both as the parameter's value and as the item id expected in the box.
        const auto choice = 1 + random.nextInt (4);
        setParameter (processor, ParameterIDs::input, input);
        setParameter (processor, ParameterIDs::saturation, drive);
        setParameter (processor, ParameterIDs::intensity, intensity);
        setParameter (processor, ParameterIDs::output, output);
        setParameter (processor, ParameterIDs::color, colour);
        setParameter (processor, ParameterIDs::gainCompensation, autoGain ? 1.0f : 0.0f);
        setParameter (processor, ParameterIDs::oversampling, (float) choice);

        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EditorInternals internals (*editor);

        // Each pass delivers queued messages before the timers run, and one more delivery after
        // the loop picks up what the last timers posted.
        for (int tick = 0; tick < ticksPerOpening; ++tick)
        {
            deliverPendingMessages();
            editor->timerCallback();
            processor.timerCallback();
        }

        deliverPendingMessages();
        EXPECT_NEAR (internals.inputKnob.getValue(), input, 1.0e-4);
        EXPECT_NEAR (internals.saturationKnob.getValue(), drive, 1.0e-4);
        EXPECT_NEAR (internals.intensityKnob.getValue(), intensity, 1.0e-4);
        EXPECT_NEAR (internals.outputKnob.getValue(), output, 1.0e-4);
        EXPECT_NEAR (internals.colorKnob.getValue(), colour, 1.0e-4);
        EXPECT_EQ (internals.autoGainButton.getToggleState(), autoGain);
        EXPECT_EQ (internals.oversamplingBox.getSelectedId(), choice);

        // And the audio path runs with them, not with the snapshot of an older block.
        EXPECT_NEAR (inputDbOf (processor), input, 1.0e-4);
        EXPECT_NEAR (controlsOf (processor).saturationAmount.load(), drive, 1.0e-4);
        EXPECT_NEAR (controlsOf (processor).intensityPercent.load(), intensity, 1.0e-4);
        EXPECT_NEAR (controlsOf (processor).outputDb.load(), output, 1.0e-4);
        EXPECT_NEAR (colorAmountOf (processor), colour, 1.0e-4);
        EXPECT_EQ (gainCompensationOnOf (processor), autoGain);
        EXPECT_EQ (processor.getOversamplingChoice(), (float) choice);

        // The editor must go before the next round opens one, or that round would be handed this
        // same editor. The null check confirms that the processor has let go of it.
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    EXPECT_GT (audio.blocks(), 0);
    EXPECT_TRUE (audio.allFinite());
}

namespace
{
    // Tells a replaced file from one rewritten in place: writing in place keeps the inode,
    // renaming a new file over the old one changes it. Gives 0 when the file can't be examined.
    ino_t inodeOf (const juce::File& file)
    {
        struct stat info
        {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
    }

    // Reads the window-size file again and again on a thread of its own, as another instance
    // opening its editor would. Counts every read that found the file empty or partly written, and
    // every one that did not find it while it was known to exist (from the first editor's write of
    // a round to the round's end).
    class FileReader
    {
    public:
        explicit FileReader (juce::File f) : file (std::move (f)), thread ([this] { run(); }) {}

        ~FileReader()
        {
            // Stop comes before join so that the loop can end; destroying a thread that is still
            // joinable would terminate the program.
            stop.store (true);
            thread.join();
        }

        // Called before the file is deleted and after it has been written again.
        void fileMayBeMissing()
        {
            // The order matters: the flag falls before the generation rises, and the caller
            // deletes the file after both. A reader that sees the new generation can't still see
            // the old round's flag.
            fileExists.store (false);
            generation.fetch_add (1);
        }
        void fileIsWritten() { fileExists.store (true); }

        int reads() const noexcept { return readCount.load(); }
        int brokenReads() const noexcept { return brokenCount.load(); }

    private:
        void run()
        {
            const std::string path = file.getFullPathName().toStdString();

            while (! stop.load())
            {
                // The generation is read before the flag and compared again after a failed open.
                // If a deletion was announced in between, the numbers differ and the missing file
                // isn't counted as broken.
                const auto generationBefore = generation.load();
                const auto mustExist = fileExists.load();
                std::ifstream stream (path, std::ios::binary);

                if (! stream.is_open())
                {
                    if (mustExist && generation.load() == generationBefore)
                        brokenCount.fetch_add (1);

                    continue;
                }

                // The extra parentheses keep this from being parsed as a function declaration. A
                // rename during the read does no harm, as the open stream stays on the old file.
                const std::string text ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
                const auto document = juce::parseXML (juce::String (text));
                // Text that is empty or cut off doesn't parse and gives null, which is tested
                // before the tag and the two children are looked up.
                const auto whole = document != nullptr && document->hasTagName ("velorinaConfig")
                    && document->getChildByName ("width") != nullptr && document->getChildByName ("height") != nullptr;

                if (! whole)
                    brokenCount.fetch_add (1);

                readCount.fetch_add (1);
            }
        }

        const juce::File file;
        std::atomic<bool> stop { false }, fileExists { false };
        std::atomic<int> generation { 0 }, readCount { 0 }, brokenCount { 0 };
        // Declared last because members are built in this order: the thread starts running at once
        // and uses the path, flags and counters above.
        std::thread thread;
    };
}

TEST (HostMisuse, TwoInstancesShareTheWindowSizeFile)
{
    ScopedTestTempDirectory temp;
    const auto file = WindowSizeFile::location();
    VelorinaAudioProcessor first, second, third;

    {
        FileReader reader (file);

        // Each round starts without a file, as on a fresh machine, so the first write creates it.
        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE ("round " + juce::String (round));
            reader.fileMayBeMissing();
            // The reader has been told beforehand, so its failed opens during this gap don't
            // count.
            ASSERT_TRUE (! file.exists() || file.deleteFile());

            auto a = openEditor (first);
            auto b = openEditor (second);
            ASSERT_TRUE (a != nullptr && b != nullptr);
            reader.fileIsWritten();
            EXPECT_EQ (b->getWidth(), a->getWidth());

            const auto before = inodeOf (file);
            // The old file still exists while its replacement is being written, so the two can't
            // share an inode.
            a->setSize (450, 786);
            EXPECT_NE (inodeOf (file), before) << "the file was written in place, not replaced";

            b->setSize (750, 1310);

            // Starting from zero, a read that delivers nothing can't pass for a stored size.
            float width = 0.0f, height = 0.0f;
            WindowSizeFile::read (file, width, height);
            EXPECT_EQ (width, 750.0f);
            EXPECT_EQ (height, 1310.0f);
            EXPECT_EQ (a->getWidth(), 450);   // the other editor keeps its own size

            // The third instance opens with the size written last, that of b, and not with that of
            // a.
            auto c = openEditor (third);
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (c->getWidth(), 750);
            EXPECT_EQ (c->getHeight(), 1310);

            // Ten quick writes alternate between the editors while the reader keeps reading: a
            // takes 300 x 524 first and b ends with 840 x 1469, all within the valid range.
            for (int resize = 0; resize < 10; ++resize)
                (resize % 2 == 0 ? a : b)->setSize (300 + 60 * resize, 524 + 105 * resize);
        }

        reader.fileMayBeMissing();

        RecordProperty ("concurrentReads", reader.reads());
        EXPECT_GT (reader.reads(), 0);
        EXPECT_EQ (reader.brokenReads(), 0) << "another instance could find the file missing, empty or half-written";
    }

    // Nothing but the file itself is left behind: the temporary files were renamed into place.
    const auto leftovers = temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false);
    // By now the reader has been joined and the editors are closed, so nothing is writing to the
    // folder any more.
    ASSERT_EQ (leftovers.size(), 1);
    EXPECT_EQ (leftovers[0], file);
}
