#pragma once

#include "OfflineRenderer.h"

#include <juce_core/juce_core.h>

#include <vector>

// What a render tells afterwards, for one file or a batch: the summary line, a batch's table and
// summary, the clipping warning, and all of it as JSON (--json).
namespace RenderReport
{
    // One file's render, whether it succeeded or not.
    struct Outcome
    {
        juce::String input, output;        // full paths, or "standard input"/"standard output"
        juce::String label;                // the input as a batch's table shows it
        juce::String error;                // empty when the render succeeded
        juce::StringArray inputWarnings;   // how the input ended, when it did not end whole
        OfflineRenderer::Report report;
        int outputBits = 0;   // 0 for float output
        double sampleRate = 0.0;
        int numChannels = 0;

        bool succeeded() const noexcept { return error.isEmpty(); }
        double audioSeconds() const noexcept
        {
            return sampleRate > 0.0 ? (double) report.lengthInSamples / sampleRate : 0.0;
        }
    };

    // "input peak -3.1 dBFS, RMS ...; oversampling 4x, latency 3 samples; 85.2x real time"
    juce::String describeDone (const Outcome& outcome);

    // Every warning of a render that succeeded: how its input ended, its input's samples that were
    // not finite, and the samples its integer output clipped (with what to do about them).
    juce::StringArray warnings (const Outcome& outcome);

    // "1 %", "0.25 %", "less than 0.01 %": the share of `part` in `whole` to two significant digits
    // and at most two decimals, never 0 for a part that is not (nor 100 for one that is not all).
    juce::String describeShare (juce::int64 part, juce::int64 whole);

    // A batch's table, one line per file, and its closing summary line.
    juce::String table (const std::vector<Outcome>& outcomes);
    juce::String summary (const std::vector<Outcome>& outcomes, double wallSeconds);

    // { "settings": ..., "files": [ one object per file ], "summary": { ... }, "error": ... }: one
    // shape for every outcome, as describeJson() tells it; `error` is what ended the command, if
    // anything did.
    juce::var toJson (const juce::var& settings, const std::vector<Outcome>& outcomes, double wallSeconds,
                      const juce::String& error);
    juce::String describeJson();
}
