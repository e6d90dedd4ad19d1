/*
 * Turns the outcomes of finished renders into what the user reads: a status line, warnings, a
 * batch's table and totals, and a JSON document. The functions keep no state and work from the
 * Outcome values handed to them. A non-empty error marks a failed outcome, whose measurements the
 * table, the totals and the JSON then leave out; describeDone() and warnings() do not check for it
 * and expect a render that succeeded. Levels arrive as linear values and leave as decibels, with
 * silence handled apart because its logarithm is not finite.
 */
#include "RenderReport.h"
#include "commandline/CommandLineValues.h"

#include <cmath>

namespace RenderReport
{
    namespace
    {
        // Padding does not shorten, so a longer name pushes the rest of its own line to the right.
        constexpr int nameColumnWidth = 24;
        // The header literals in table() are spelled out to this same width of ten characters, so
        // a change here needs them changed too.
        constexpr int levelColumnWidth = 10;

        double toDecibels (double level) { return 20.0 * std::log10 (level); }

        // JSON numbers to a sensible precision; adding 0 turns -0 into 0.
        double rounded (double value, double scale) { return std::round (value * scale) / scale + 0.0; }

        // Levels in dBFS with two decimals; silence has no level in decibels, so it is null.
        juce::var decibelsOrNull (double level)
        {
            // JSON has no infinity, hence null for silence. A level of 0.5 is -6.0206 dB, scaled
            // to -602.06, rounded to -602 and stored as -6.02.
            return level > 0.0 ? juce::var (rounded (toDecibels (level), 100.0)) : juce::var();
        }

        juce::String levelColumn (double level)
        {
            const auto text = level > 0.0 ? juce::String (toDecibels (level), 1) : juce::String ("-inf");
            return text.paddedLeft (' ', levelColumnWidth);
        }

        double realTimeFactor (double audioSeconds, double wallSeconds)
        {
            // A time of zero gives 0 instead of a division that would put "inf" into the text or
            // the JSON.
            return wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0;
        }

        juce::String describeDuration (double seconds)
        {
            // The fraction is dropped once minutes are shown: 3725.8 s becomes 3725, which is 1
            // hour, 62 % 60 = 2 minutes and 5 seconds, or "1:02:05". Below a minute one decimal is
            // kept, as in "42.5 s".
            const auto whole = (int) seconds;

            if (whole < 60)
                return juce::String (seconds, 1) + " s";

            return juce::String (whole / 3600) + ":" + juce::String ((whole / 60) % 60).paddedLeft ('0', 2)
                + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
        }
    }

    juce::String describeDone (const Outcome& outcome)
    {
        const auto& report = outcome.report;

        // The speed here divides by the render's own processing time, unlike the batch summary,
        // which divides by the elapsed time it is given.
        return "input peak " + SignalLevels::toDecibelText (report.input.getPeak())
            + ", RMS " + SignalLevels::toDecibelText (report.input.getRms())
            + "; output peak " + SignalLevels::toDecibelText (report.output.getPeak())
            + ", RMS " + SignalLevels::toDecibelText (report.output.getRms())
            + "; oversampling " + CommandLineValues::describeOversamplingFactor (report.oversamplingFactor)
            + ", latency " + juce::String (report.latencySamples) + " samples"
            + "; " + juce::String (realTimeFactor (outcome.audioSeconds(), report.processingSeconds), 1) + "x real time";
    }

    juce::String describeShare (juce::int64 part, juce::int64 whole)
    {
        constexpr double smallestShown = 0.01, significantDigits = 2.0;

        // Coming first, this also catches an empty whole, so the division below never has a zero
        // divisor. Callers skip a part of 0 themselves; it would otherwise read as "less than 0.01
        // %".
        if (part >= whole)
            return "100 %";

        const auto percent = 100.0 * (double) part / (double) whole;

        if (percent < smallestShown)
            return "less than " + CommandLineValues::formatNumber (smallestShown) + " %";

        // The scale moves the second significant digit to the units place before rounding. For
        // 12.34 the logarithm's floor is 1, the scale 1 and the result 12; for 0.256 the floor is
        // -1, the scale 100 and the result 0.26.
        const auto scale = std::pow (10.0, significantDigits - 1.0 - std::floor (std::log10 (percent)));
        const auto shown = std::round (percent * scale) / scale;

        // A partial share can still round up to the whole: 99.6 becomes 100 at two digits, which
        // would claim that all samples are affected.
        if (shown >= 100.0)
            return "more than 99 %";

        return CommandLineValues::formatNumber (shown) + " %";
    }

    namespace
    {
        juce::String describeNonFiniteInput (const Outcome& outcome)
        {
            const auto& input = outcome.report.input;
            const auto nonFinite = input.getNonFiniteSamples();

            // An empty string means nothing to report; warnings() strips it from the list.
            if (nonFinite == 0)
                return {};

            return outcome.input + ": " + describeShare (nonFinite, input.getNumSamples()) + " of the input's samples ("
                + juce::String (nonFinite) + " of " + juce::String (input.getNumSamples())
                + ") were not finite (NaN or infinite); they were rendered as silence";
        }

        juce::String describeClipping (const Outcome& outcome)
        {
            const auto& report = outcome.report;
            const auto clipped = report.clippedSamples;

            // Float output has outputBits 0 and keeps levels above full scale, so a clipped count
            // is not worth a warning there.
            if (clipped == 0 || outcome.outputBits == 0)
                return {};

            // The advised reduction is rounded up, since rounding to nearest could leave the peak
            // slightly too high. A peak of 1.19 is 1.51 dB: it is shown as +1.5, but the advice is
            // 1.6 dB. The lower bounds keep a negative number from following the plus sign and
            // make the advice at least 0.1 dB.
            const auto peakDb = toDecibels (report.output.getPeak());
            return outcome.output + ": " + juce::String (clipped) + " samples clipped in the "
                + juce::String (outcome.outputBits) + "-bit output (peak +" + juce::String (juce::jmax (0.0, peakDb), 1) + " dBFS); lower --output by "
                + juce::String (std::ceil (juce::jmax (0.1, peakDb) * 10.0) / 10.0, 1)
                + " dB or more, or write a 32-bit float WAV, which keeps levels above full scale";
        }
    }

    juce::StringArray warnings (const Outcome& outcome)
    {
        // Works on a copy, with the input's own warnings ahead of the ones derived from the
        // measurements.
        auto all = outcome.inputWarnings;
        all.add (describeNonFiniteInput (outcome));
        all.add (describeClipping (outcome));
        all.removeEmptyStrings();
        return all;
    }

    juce::String table (const std::vector<Outcome>& outcomes)
    {
        juce::String text = juce::String ("file").paddedRight (' ', nameColumnWidth)
            + "   in peak" + "    in RMS" + "  out peak" + "   out RMS" + "      time  result\n";

        for (const auto& outcome : outcomes)
        {
            auto line = (outcome.label.isNotEmpty() ? outcome.label : outcome.input).paddedRight (' ', nameColumnWidth);

            if (outcome.succeeded())
            {
                const auto& report = outcome.report;
                line << levelColumn (report.input.getPeak()) << levelColumn (report.input.getRms())
                     << levelColumn (report.output.getPeak()) << levelColumn (report.output.getRms())
                     << (juce::String (report.processingSeconds, 1) + " s").paddedLeft (' ', levelColumnWidth)
                     << "  ok";

                // The table has room only for a short remark; the full wording of these conditions
                // comes from warnings().
                if (! outcome.inputWarnings.isEmpty())
                    line << ", input incomplete";

                if (const auto nonFinite = report.input.getNonFiniteSamples(); nonFinite > 0)
                    line << ", " << describeShare (nonFinite, report.input.getNumSamples()) << " not finite";

                if (report.clippedSamples > 0 && outcome.outputBits > 0)
                    line << ", " << juce::String (report.clippedSamples) << " samples clipped";
            }
            else
            {
                // Blanks stand in for the five numeric columns, so that the error starts under
                // "result" just as "ok" does.
                line << juce::String::repeatedString (" ", 5 * levelColumnWidth) << "  error: " << outcome.error;
            }

            text << line << "\n";
        }

        // Drops the last line's newline, leaving the caller to end the text.
        return text.trimEnd();
    }

    juce::String summary (const std::vector<Outcome>& outcomes, double wallSeconds)
    {
        int failures = 0;
        double audioSeconds = 0.0;

        for (const auto& outcome : outcomes)
        {
            failures += outcome.succeeded() ? 0 : 1;
            // Failed files count as failures but add no audio, so they cannot inflate the speed
            // below.
            audioSeconds += outcome.succeeded() ? outcome.audioSeconds() : 0.0;
        }

        // The speed uses the elapsed time passed in, not the sum of the files' processing times,
        // so renders that overlap in time raise it.
        return juce::String ((int) outcomes.size()) + (outcomes.size() == 1 ? " file, " : " files, ")
            + juce::String (failures) + (failures == 1 ? " failure; " : " failures; ")
            + describeDuration (audioSeconds) + " of audio in " + juce::String (wallSeconds, 1) + " s, "
            + juce::String (realTimeFactor (audioSeconds, wallSeconds), 1) + "x real time";
    }

    juce::var toJson (const juce::var& settings, const std::vector<Outcome>& outcomes, double wallSeconds, const juce::String& error)
    {
        juce::Array<juce::var> files;
        int failures = 0;
        double audioSeconds = 0.0;

        for (const auto& outcome : outcomes)
        {
            // Every file has every property: those a failed render has no value for are null.
            const auto ok = outcome.succeeded();
            const auto& report = outcome.report;
            // The argument is computed before ok is looked at, so the expressions passed in must
            // cope with a failed outcome's values: audioSeconds() gives 0 without a sample rate,
            // and decibelsOrNull() gives null at level 0.
            const auto ifOk = [ok] (const juce::var& value) { return ok ? value : juce::var(); };

            // The object is reference-counted; wrapping it in a juce::var further down takes
            // ownership, so it is not deleted by hand.
            auto* file = new juce::DynamicObject();
            file->setProperty ("input", outcome.input);
            file->setProperty ("output", outcome.output);
            file->setProperty ("ok", ok);
            file->setProperty ("channels", ifOk (outcome.numChannels));
            file->setProperty ("sampleRate", ifOk (outcome.sampleRate));
            file->setProperty ("seconds", ifOk (outcome.audioSeconds()));
            // Null has two meanings for the four levels, silence or a failed render; "ok" tells
            // them apart.
            file->setProperty ("inputPeakDb", ifOk (decibelsOrNull (report.input.getPeak())));
            file->setProperty ("inputRmsDb", ifOk (decibelsOrNull (report.input.getRms())));
            file->setProperty ("outputPeakDb", ifOk (decibelsOrNull (report.output.getPeak())));
            file->setProperty ("outputRmsDb", ifOk (decibelsOrNull (report.output.getRms())));
            file->setProperty ("clippedSamples", ifOk (report.clippedSamples));
            file->setProperty ("nonFiniteInputSamples", ifOk (report.input.getNonFiniteSamples()));
            file->setProperty ("oversampling", ifOk (CommandLineValues::describeOversamplingFactor (report.oversamplingFactor)));
            file->setProperty ("latencySamples", ifOk (report.latencySamples));
            file->setProperty ("renderSeconds", ifOk (rounded (report.processingSeconds, 1000.0)));
            // A failed file gets an empty array rather than null, so a reader can loop over the
            // warnings without a check. Its input warnings are not passed on.
            file->setProperty ("warnings", juce::var (ok ? warnings (outcome) : juce::StringArray()));
            file->setProperty ("error", ok ? juce::var() : juce::var (outcome.error));

            failures += ok ? 0 : 1;
            audioSeconds += ok ? outcome.audioSeconds() : 0.0;
            files.add (juce::var (file));
        }

        auto* totals = new juce::DynamicObject();
        totals->setProperty ("files", (int) outcomes.size());
        totals->setProperty ("failures", failures);
        totals->setProperty ("audioSeconds", audioSeconds);
        totals->setProperty ("wallSeconds", rounded (wallSeconds, 1000.0));
        // One decimal is enough here: 300 s of audio in 3.52 s is 85.227, stored as 85.2.
        totals->setProperty ("realTimeFactor", rounded (realTimeFactor (audioSeconds, wallSeconds), 10.0));

        auto* document = new juce::DynamicObject();
        document->setProperty ("settings", settings);
        document->setProperty ("files", files);
        document->setProperty ("summary", juce::var (totals));
        document->setProperty ("error", error.isEmpty() ? juce::var() : juce::var (error));
        return juce::var (document);
    }

    juce::String describeJson()
    {
        // This text is written by hand from the properties set in toJson(), so a property added,
        // renamed or removed there has to be changed here as well.
        return "  The JSON document of --json has one shape for every outcome:\n"
               "    { \"settings\": the flags' values as in the summary (oversampling \"off\", \"4x\" ...), null when\n"
               "      the command line was refused before they were read,\n"
               "      \"files\": [ one object per file, each with every property: \"input\" and \"output\" (full\n"
               "      paths, or \"standard input\"), \"ok\", \"channels\", \"sampleRate\", \"seconds\", \"inputPeakDb\",\n"
               "      \"inputRmsDb\", \"outputPeakDb\", \"outputRmsDb\" (null for silence), \"clippedSamples\",\n"
               "      \"nonFiniteInputSamples\", \"oversampling\", \"latencySamples\", \"renderSeconds\", \"warnings\"\n"
               "      and \"error\"; what a failed file has no value for is null ],\n"
               "      \"summary\": { \"files\", \"failures\", \"audioSeconds\", \"wallSeconds\", \"realTimeFactor\" },\n"
               "      \"error\": what ended the command with an exit code other than 0, else null }\n";
    }
}
