#include "editor/PluginEditor.h"
#include "support/EditorInternals.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// What one step of a resize costs: a new size, then a full repaint of the editor and all its
// children into an image with JUCE's software renderer, which draws the background anew for the
// size. Each iteration alternates between the given height and one pixel less, and the tubes change
// frame from one repaint to the next. The share of one core is ms per frame x 24 / 1000 if this
// happened 24 times a second, as a long drag of the resize corner can ask for.
// Arguments: window width and height; 900 x 1572 is the largest size the aspect ratio allows a
// host to give, where the panel, no longer pixel for pixel, is resampled like at every smaller size.
namespace
{
    constexpr int framesPerSecond = 24;

    // The editor writes its window-size file on every resize; keep the user's file out of it.
    juce::File privateTemporaryFolder()
    {
        static const auto folder = [] {
            auto f = juce::File::createTempFile ("velorina-benchmark");
            f.createDirectory();
            ::setenv ("TMPDIR", f.getFullPathName().toRawUTF8(), 1);
            return f;
        }();
        return folder;
    }

    void BM_EditorPaint (benchmark::State& state)
    {
        privateTemporaryFolder();
        const auto width = (int) state.range (0), height = (int) state.range (1);

        VelorinaAudioProcessor processor;
        VelorinaAudioProcessorEditor editor (processor);
        EditorInternals internals (editor);
        editor.stopTimer();
        editor.setSize (width, height);

        juce::Image frame (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        float level = 0.0f;

        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (auto _ : state)
        {
            editor.setSize (width, editor.getHeight() == height ? height - 1 : height);
            level = level >= 16.0f ? 0.0f : level + 1.0f;
            internals.tubeLevelLeft = level;
            internals.tubeLevelRight = 15.0f - level;

            juce::Graphics g (frame);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (frame.getPixelAt (width / 2, height / 2));
        }

        // Milliseconds per frame times frames per second: the share of one core spent repainting.
        const auto msPerFrame = (juce::Time::getMillisecondCounterHiRes() - start) / (double) state.iterations();
        state.counters["percent_of_a_core_at_24fps"] = msPerFrame * framesPerSecond / 1000.0 * 100.0;
    }
}

BENCHMARK (BM_EditorPaint)->Args ({ 900, 1573 })->Args ({ 900, 1572 })->Args ({ 600, 1048 })->Args ({ 300, 524 })->Unit (benchmark::kMillisecond)->UseRealTime();
