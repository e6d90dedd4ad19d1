#include "editor/PluginEditor.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace juce
{
    // One step of the message loop; with false it waits for the next event (a timer, the display).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What an open editor costs as a user feels it: the editor in a real window (run under xvfb-run),
// fed by the processor on an audio thread of its own in real time, for a number of seconds per case.
// It prints the CPU time of the whole process as a share of one core, split into the message thread
// (the editor, its timers and painting) and the audio thread, and how often the editor painted.
//
//   VelorinaEditorCost [--seconds S] [--only TEXT]
//     S: seconds per case (default 10); TEXT: only the signals whose name contains it ("sweep")
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double toneHz = 220.0;
    constexpr double warmUpSeconds = 1.0;

    // The sweep climbs one tube frame per editor tick (1 dB per 41 ms at saturation 10, where frames
    // 1 to 15 span input levels from -14 to 0 dBFS), then falls silent for a few ticks, over and over.
    constexpr double tickSeconds = 0.041;
    constexpr int risingTicks = 14, silentTicks = 4;
    constexpr double sweepFloorDb = -14.0;

    enum class Signal
    {
        silence,
        steadyTone,
        sweep
    };

    struct Case
    {
        const char* name;
        Signal signal;
        float saturation;
    };

    const Case cases[] {
        { "silence", Signal::silence, 1.0f },
        { "tone -6 dBFS, sat 5", Signal::steadyTone, 5.0f },
        { "sweep, frame per tick", Signal::sweep, 10.0f },
    };

    const juce::Point<int> sizes[] { { 600, 1048 }, { 900, 1572 } };

    // utime + stime of a /proc stat line, in seconds: the fields after the parenthesised name
    // start with the state (field 3); utime and stime are fields 14 and 15.
    double cpuSecondsOf (const juce::File& statFile, juce::String* name = nullptr)
    {
        const auto stat = statFile.loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");

        if (name != nullptr)
            *name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);

        if (fields.size() <= 12)
            return 0.0;

        return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / (double) sysconf (_SC_CLK_TCK);
    }

    double processCpuSeconds() { return cpuSecondsOf (juce::File ("/proc/self/stat")); }

    double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    // CPU seconds of each of the process's threads by name (the message thread carries the
    // program's name, JUCE's timer thread "JUCE Timer").
    std::map<juce::String, double> cpuSecondsByThread()
    {
        std::map<juce::String, double> seconds;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                juce::File::findDirectories))
        {
            juce::String name;
            const auto cpu = cpuSecondsOf (entry.getFile().getChildFile ("stat"), &name);
            seconds[name] += cpu;
        }

        return seconds;
    }

    // The editor as the host opens it, counting its paints, the area they cover and the tube frame
    // changes its ticks bring.
    class CountingEditor : public VelorinaAudioProcessorEditor
    {
    public:
        using VelorinaAudioProcessorEditor::VelorinaAudioProcessorEditor;

        void paint (juce::Graphics& g) override
        {
            ++paints;
            paintedPixels += (double) g.getClipBounds().getWidth() * (double) g.getClipBounds().getHeight();
            VelorinaAudioProcessorEditor::paint (g);
        }

        void timerCallback() override
        {
            VelorinaAudioProcessorEditor::timerCallback();
            const auto frame = tubeFrameIndex (EditorInternals (*this).tubeLevelLeft);
            frameChanges += frame != lastFrame ? 1 : 0;
            lastFrame = frame;
        }

        int paints = 0, frameChanges = 0, lastFrame = -1;
        double paintedPixels = 0.0;
    };

    // A host's audio thread: one block every block's duration, processed under the callback lock.
    class AudioFeed : public juce::Thread
    {
    public:
        AudioFeed (VelorinaAudioProcessor& p, Signal s) : juce::Thread ("audio feed"), processor (p), signal (s)
        {
            startThread (juce::Thread::Priority::highest);
        }

        ~AudioFeed() override { stopThread (2000); }

        void run() override
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto blockSeconds = blockSize / sampleRate;
            auto deadline = nowSeconds();

            while (! threadShouldExit())
            {
                fill (buffer);

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }

                deadline += blockSeconds;
                const auto wait = deadline - nowSeconds();

                if (wait > 0.0)
                    juce::Thread::sleep ((int) std::ceil (wait * 1000.0));
            }
        }

    private:
        float amplitude() const
        {
            if (signal == Signal::silence)
                return 0.0f;

            if (signal == Signal::steadyTone)
                return juce::Decibels::decibelsToGain (-6.0f);

            const auto tick = (juce::int64) ((double) samplesDone / sampleRate / tickSeconds) % (risingTicks + silentTicks);
            return tick < risingTicks ? juce::Decibels::decibelsToGain ((float) (sweepFloorDb + (double) tick)) : 0.0f;
        }

        // One second of the tone holds a whole number of its periods, so it is computed once and
        // played in a loop: the feed itself should cost next to nothing.
        void fill (juce::AudioBuffer<float>& buffer)
        {
            const auto gain = amplitude();
            const auto offset = (int) (samplesDone % (juce::int64) sampleRate);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::copyWithMultiply (buffer.getWritePointer (channel), toneTable.data() + offset,
                                                               gain, blockSize);

            samplesDone += blockSize;
        }

        static std::vector<float> makeToneTable()
        {
            // Room for a block past the end, so that a block never wraps.
            std::vector<float> table ((size_t) sampleRate + (size_t) blockSize);

            for (size_t i = 0; i < table.size(); ++i)
                table[i] = (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (double) i / sampleRate);

            return table;
        }

        VelorinaAudioProcessor& processor;
        const Signal signal;
        const std::vector<float> toneTable = makeToneTable();
        juce::int64 samplesDone = 0;
    };

    // The kernel's name of the main thread: the program's name, cut to 15 characters.
    juce::String messageThreadName()
    {
        return juce::File ("/proc/self/comm").loadFileAsString().trim();
    }

    void runMessageLoopFor (double seconds)
    {
        const auto end = nowSeconds() + seconds;

        while (nowSeconds() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    void setParameter (VelorinaAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    struct Figures
    {
        double process = 0.0, message = 0.0, timer = 0.0, audio = 0.0;
        double paints = 0.0, paintedMegapixels = 0.0, frameChanges = 0.0;
    };

    // One case for `seconds`: with no editor when size is empty, else the editor in a window of that size.
    Figures measure (std::optional<juce::Point<int>> size, const Case& testCase, double seconds)
    {
        VelorinaAudioProcessor processor;
        setParameter (processor, ParameterIDs::saturation, testCase.saturation);
        setParameter (processor, ParameterIDs::intensity, 100.0f);
        processor.prepareToPlay (sampleRate, blockSize);

        std::unique_ptr<CountingEditor> editor;

        if (size.has_value())
        {
            editor = std::make_unique<CountingEditor> (processor);
            editor->setSize (size->x, size->y);
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
            editor->setVisible (true);
        }

        AudioFeed feed (processor, testCase.signal);
        runMessageLoopFor (warmUpSeconds);

        // clang-format off
        const auto counted = [&editor]
        {
            return editor == nullptr ? Figures {} : Figures { 0, 0, 0, 0, (double) editor->paints,
                                                              editor->paintedPixels * 1.0e-6, (double) editor->frameChanges };
            // clang-format on
        };

        const auto before = counted();
        const auto threadsBefore = cpuSecondsByThread();
        const auto processBefore = processCpuSeconds(), start = nowSeconds();

        runMessageLoopFor (seconds);

        const auto elapsed = nowSeconds() - start;
        const auto after = counted();
        const auto threadsAfter = cpuSecondsByThread();
        const auto share = [elapsed] (double cpuSeconds) { return 100.0 * cpuSeconds / elapsed; };
        const auto threadShare = [&] (const juce::String& name) {
            const auto found = threadsBefore.find (name);
            return share (threadsAfter.at (name) - (found == threadsBefore.end() ? 0.0 : found->second));
        };

        Figures figures;
        figures.process = share (processCpuSeconds() - processBefore);
        figures.message = threadShare (messageThreadName());
        figures.timer = threadShare ("JUCE Timer");
        figures.audio = threadShare ("audio feed");
        figures.paints = (after.paints - before.paints) / elapsed;
        figures.paintedMegapixels = (after.paintedMegapixels - before.paintedMegapixels) / elapsed;
        figures.frameChanges = (after.frameChanges - before.frameChanges) / elapsed;

        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        return figures;
    }

    void printRow (const juce::String& window, const Case& testCase, const Figures& f, const Figures& withoutEditor)
    {
        std::printf ("%-12s %-24s %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f %9.1f %9.2f %9.1f\n",
                     window.toRawUTF8(), testCase.name, f.process, f.message, f.timer, f.audio,
                     f.process - f.message - f.timer - f.audio, f.process - withoutEditor.process,
                     f.paints, f.paintedMegapixels, f.frameChanges);
        std::fflush (stdout);
    }

    juce::String optionValue (int argc, char** argv, const char* option)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (juce::String (argv[i]) == option)
                return argv[i + 1];

        return {};
    }
}

int main (int argc, char** argv)
{
    const auto secondsText = optionValue (argc, argv, "--seconds");
    const auto seconds = secondsText.isEmpty() ? 10.0 : juce::jmax (1.0, secondsText.getDoubleValue());
    const auto only = optionValue (argc, argv, "--only");

    // The editor writes its window-size file on every resize; keep the user's file out of it.
    auto folder = juce::File::createTempFile ("velorina-editor-cost");
    folder.createDirectory();
    ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);

    // Like the stand-alone host, so that JUCE handles the display's errors itself.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("Editor cost, %.0f s per case; CPU time as %% of one core: the whole process, its message thread\n"
                 "(editor, timers, painting), JUCE's timer thread, the audio thread and the rest, and what the open\n"
                 "editor adds to the same process with no editor\n\n",
                 seconds);
    std::printf ("%-12s %-24s %8s %8s %8s %8s %8s %9s %9s %9s %9s\n", "window", "signal", "process", "message", "timer",
                 "audio", "other", "+editor", "paints/s", "Mpx/s", "frames/s");

    for (const auto& testCase : cases)
    {
        if (! juce::String (testCase.name).contains (only))
            continue;

        const auto withoutEditor = measure (std::nullopt, testCase, seconds);
        printRow ("no editor", testCase, withoutEditor, withoutEditor);

        for (auto size : sizes)
            printRow (juce::String (size.x) + " x " + juce::String (size.y), testCase,
                      measure (size, testCase, seconds), withoutEditor);
    }

    folder.deleteRecursively();
    return 0;
}
