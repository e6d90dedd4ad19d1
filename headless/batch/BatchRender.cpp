/*
 * Renders many files at once and reports on them together. run checks the flags, collects the
 * items and makes the output folders on the calling thread; renderAll then starts the workers,
 * which draw item indices from a shared counter and pass each item to renderItem. A failing file
 * becomes an error in its own outcome, so the others carry on, and the calling thread meanwhile
 * draws the progress. Once the workers are joined, run prints and records the outcomes, and only
 * then turns an interruption or any failures into the command's own failure.
 */
#include "BatchRender.h"
#include "BatchInputs.h"
#include "commandline/Console.h"
#include "commandline/Interruption.h"
#include "commandline/TerminalProgress.h"
#include "render/RenderJob.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace BatchRender
{
    namespace
    {
        constexpr const char* outDirFlag = "--out-dir";
        constexpr const char* suffixFlag = "--suffix";
        constexpr const char* jobsFlag = "--jobs";
        constexpr const char* recursiveSwitch = "--recursive";
        constexpr int maximumJobs = 256;
        constexpr std::chrono::milliseconds progressInterval { 100 };

        // No more workers than files: 3 files on 8 cores give 3. The inner jmax keeps the upper
        // limit at 1 or more even for an empty list.
        int chooseJobCount (const CommandLineValues::ParsedFlags& flags, size_t numItems)
        {
            const auto jobs = flags.getValue (jobsFlag);
            const auto asked = jobs.has_value() ? CommandLineValues::parseInteger (jobsFlag, *jobs, 1, maximumJobs)
                                                : juce::SystemStats::getNumCpus();
            return juce::jlimit (1, juce::jmax (1, (int) numItems), asked);
        }

        // Call only when --out-dir was given, which isAskedFor establishes: its value is
        // dereferenced without a test.
        BatchLayout chooseLayout (const CommandLineValues::ParsedFlags& flags)
        {
            BatchLayout layout;
            const auto folder = *flags.getValue (outDirFlag);
            layout.outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
            layout.suffix = flags.getValue (suffixFlag).value_or ("");
            layout.recursive = flags.hasSwitch (recursiveSwitch);

            // A folder that does not exist yet passes, because run makes it before rendering.
            if (folder.isEmpty() || layout.outputFolder.existsAsFile())
                CommandLineValues::failUsage (juce::String (outDirFlag) + " \"" + folder + "\" is not a folder; give the folder "
                                                                                           "the outputs go to (it is made when missing)");

            // clang-format off
            if (layout.suffix.containsAnyOf ("/\\") || layout.suffix.containsChar (0))
                CommandLineValues::failUsage (juce::String (suffixFlag) + " \"" + layout.suffix + "\" holds a path separator; "
                                              "the suffix is text added to each output's name, e.g. --suffix -tube");
            // clang-format on

            return layout;
        }

        // An item with an unreadable name has no input file to ask for a path, so its escaped path
        // is shown.
        juce::String describeInput (const BatchItem& item)
        {
            return item.unreadableName.isNotEmpty() ? item.unreadableName : item.input.getFullPathName();
        }

        // Everything one file's render needs, on the worker thread that runs it.
        RenderReport::Outcome renderItem (RenderJob& job, const BatchItem& item, std::atomic<float>& fractionDone)
        {
            // Filled in before anything can fail, so that a failed file still has its names in the
            // table. renderAll also relies on it: an outcome whose input is empty was never
            // started.
            RenderReport::Outcome outcome;
            outcome.input = describeInput (item);
            outcome.output = item.output.getFullPathName();
            outcome.label = item.label;

            // An exception that left a worker thread would end the whole program, so failures are
            // caught here and kept as this file's error.
            try
            {
                if (item.unreadableName.isNotEmpty())
                    CommandLineValues::fail ("the name of \"" + item.unreadableName + "\" is not UTF-8 text, which its output's "
                                                                                      "name could not carry; rename it in UTF-8",
                                             CommandLineValues::fileErrorExitCode);

                auto input = openAudioInput (item.input);

                // run ignores the result of making the folders, so a folder that could not be made
                // is noticed here and fails each file meant for it.
                if (! item.output.getParentDirectory().isDirectory())
                    CommandLineValues::fail ("cannot make the folder \"" + item.output.getParentDirectory().getFullPathName() + "\"",
                                             CommandLineValues::fileErrorExitCode);

                const auto location = checkOutputLocation (item.output, &item.input);

                if (location.isStream)
                    CommandLineValues::fail ("output \"" + item.output.getFullPathName() + "\" is a FIFO or a device; a batch writes "
                                                                                           "files: remove it, or give another --out-dir",
                                             CommandLineValues::fileErrorExitCode);

                // Settled only now because it takes the opened input as well as the format chosen
                // from the output's name.
                const auto format = job.chooseFormat (item.format, input);
                AudioFileOutput output (location.target, format, input.sampleRate, input.numChannels);
                // At least 1, so that an input without samples does not cause a division by zero
                // in the callback.
                const auto length = juce::jmax ((juce::int64) 1, input.lengthInSamples.value_or (1));
                // Runs on this worker during the render: it publishes the progress, and its false
                // result after an interruption asks the render to stop.
                auto rendered = job.render (input, output, format, [&] (juce::int64 done) {
                    fractionDone.store ((float) ((double) done / (double) length), std::memory_order_relaxed);
                    return ! ScopedInterruptHandler::requested();
                });

                // The render's outcome is about to replace the one prepared above, so the names
                // have to be copied into it first.
                rendered.input = outcome.input;
                rendered.output = outcome.output;
                rendered.label = outcome.label;
                outcome = rendered;

                for (const auto& warning : RenderReport::warnings (outcome))
                    Console::warning (warning);
            }
            catch (const CommandLineValues::Failure& failure)
            {
                outcome.error = failure.message;
            }
            catch (const std::exception& exception)
            {
                outcome.error = exception.what();
            }

            // After an interruption the workers stay silent; otherwise each render cut short would
            // print an error of its own.
            if (! outcome.succeeded() && ! ScopedInterruptHandler::requested())
                Console::error (outcome.error);

            // Set for failed files too, so the total can still reach 100 percent.
            fractionDone.store (1.0f, std::memory_order_relaxed);
            return outcome;
        }

        // Shared between the workers and the thread that draws the bar. Each worker stores only
        // into the fraction of the item it holds, while the count of finished files is guarded by
        // the mutex.
        struct Progress
        {
            explicit Progress (size_t numItems)
                : fractions (std::make_unique<std::atomic<float>[]> (numItems)), size (numItems) {}

            // The mean over all files, each weighing the same whatever its length: two files done,
            // one half done and one waiting give 2.5 / 4 = 0.625. Needs at least one file, which
            // collectBatchItems ensures. Relaxed loads are enough, as the values are only
            // displayed and no other data depends on them.
            double total() const
            {
                double sum = 0.0;

                for (size_t i = 0; i < size; ++i)
                    sum += fractions[i].load (std::memory_order_relaxed);

                return sum / (double) size;
            }

            void fileFinished()
            {
                {
                    // The count changes under the lock so that waitForAll cannot miss it between
                    // testing its condition and going to sleep.
                    const std::lock_guard<std::mutex> lock (finishedLock);
                    ++finished;
                }

                finishedChanged.notify_all();
            }

            // Waits until every file is finished, or for at most the given time; true when all are.
            bool waitForAll (std::chrono::milliseconds timeout)
            {
                std::unique_lock<std::mutex> lock (finishedLock);
                // The condition is tested again on every wake-up, so a single finished file or a
                // spurious wake-up does not end the wait early.
                return finishedChanged.wait_for (lock, timeout, [this] { return finished == size; });
            }

            int getFinished()
            {
                const std::lock_guard<std::mutex> lock (finishedLock);
                return (int) finished;
            }

            std::unique_ptr<std::atomic<float>[]> fractions;
            const size_t size;

        private:
            std::mutex finishedLock;
            std::condition_variable finishedChanged;
            size_t finished = 0;
        };

        // Returns one outcome per item, in the order of `items`, whichever worker finished first.
        std::vector<RenderReport::Outcome> renderAll (RenderJob& job, const std::vector<BatchItem>& items, int numJobs)
        {
            // Sized before the workers start and not resized afterwards, so each worker can write
            // its own element without a lock. The joins below make those writes visible to this
            // thread.
            std::vector<RenderReport::Outcome> outcomes (items.size());
            Progress progress (items.size());
            std::atomic<size_t> next { 0 };

            auto work = [&] {
                // The atomic increment gives every index to exactly one worker, and a worker that
                // gets an index past the end stops. After an interruption an index may be drawn
                // but not rendered; its outcome stays empty and is filled in at the end.
                for (auto index = next++; index < items.size() && ! ScopedInterruptHandler::requested(); index = next++)
                {
                    outcomes[index] = renderItem (job, items[index], progress.fractions[index]);
                    progress.fileFinished();
                }
            };

            std::vector<std::thread> workers;

            // The workers refer to the local variables above, so they must all be joined before
            // this function returns.
            for (int i = 0; i < numJobs; ++i)
                workers.emplace_back (work);

            TerminalProgress bar;

            // clang-format off
            while (! progress.waitForAll (progressInterval) && ! ScopedInterruptHandler::requested())
                bar.update (progress.total(), juce::String (progress.getFinished()) + "/" + juce::String ((int) items.size())
                                                + " files, " + juce::String (numJobs) + " at a time");
            // clang-format on

            for (auto& worker : workers)
                worker.join();

            // Only after the joins, so that the bar's line is ended once no worker can print any
            // more.
            bar.finish();

            // Files never started because of an interruption are named as such.
            for (size_t i = 0; i < items.size(); ++i)
            {
                // renderItem sets the input's name first, so an empty one marks an item that no
                // worker started.
                if (outcomes[i].input.isEmpty())
                {
                    outcomes[i].input = describeInput (items[i]);
                    outcomes[i].output = items[i].output.getFullPathName();
                    outcomes[i].label = items[i].label;
                    outcomes[i].error = "interrupted";
                }
            }

            return outcomes;
        }
    }

    juce::StringArray getFlagNames() { return { outDirFlag, suffixFlag, jobsFlag }; }
    juce::StringArray getSwitchNames() { return { recursiveSwitch }; }

    // --out-dir alone decides that this is a batch. Without it, a flag that only a batch
    // understands is a usage error instead of being silently ignored.
    bool isAskedFor (const CommandLineValues::ParsedFlags& flags)
    {
        if (flags.getValue (outDirFlag).has_value())
            return true;

        for (const auto& name : flags.getGivenNames())
            if (name == suffixFlag || name == jobsFlag || name == recursiveSwitch)
                CommandLineValues::failUsage (name + " belongs to a batch: give the files (or folders) and " + outDirFlag + " DIR");

        return false;
    }

    // Usage errors come out of the first steps, before any folder is made or any file rendered.
    // Later failures are held back until all the results have been reported.
    void run (RenderJob& job)
    {
        const auto& flags = job.getFlags();
        // Set before the first report below. With --json or --quiet the opening line, the table
        // and the summary are not printed.
        Console::setReports (job.isQuiet() || job.wantsJson() ? Console::Reports::none : Console::Reports::toStandardOutput);

        const auto layout = chooseLayout (flags);
        const auto items = collectBatchItems (job.getPositionals(), layout, job);
        const auto numJobs = chooseJobCount (flags, items.size());

        Console::report ("velorina-render: " + juce::String ((int) items.size()) + (items.size() == 1 ? " file" : " files")
                         + " -> " + layout.outputFolder.getFullPathName() + ", " + juce::String (numJobs) + " at a time, with "
                         + job.summariseSettings());

        // The output folders are made here, once each: two threads making one folder at once
        // would see each other's work as a failure. A folder that cannot be made fails its files.
        for (const auto& item : items)
            item.output.getParentDirectory().createDirectory();

        // Measures the rendering alone: collecting the files and making the folders are already
        // done.
        const auto startTime = juce::Time::getMillisecondCounterHiRes();
        const auto outcomes = renderAll (job, items, numJobs);
        const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) * 0.001;

        Console::report (RenderReport::table (outcomes));
        Console::report (RenderReport::summary (outcomes, wallSeconds));

        // Comes before the failures below, so that an interrupted or partly failed batch is
        // recorded as well.
        job.recordOutcomes (outcomes, wallSeconds);

        // Tested before the failures are counted, because files cut short or never started carry
        // errors too and would otherwise be reported as ordinary failures.
        if (ScopedInterruptHandler::requested())
            ScopedInterruptHandler::fail ("the files not finished were not written, existing outputs were left unchanged");

        const auto failures = std::count_if (outcomes.begin(), outcomes.end(), [] (const auto& o) { return ! o.succeeded(); });

        if (failures > 0)
            CommandLineValues::fail (juce::String ((int) failures) + " of " + juce::String ((int) outcomes.size())
                                         + " files failed; the others were rendered",
                                     CommandLineValues::fileErrorExitCode);
    }

    // An empty first column continues the text of the line above it. The flag names and the limit
    // of --jobs come from the constants that the parsing uses, so the help follows when they
    // change.
    juce::String describeFlags()
    {
        // clang-format off
        return "\nvelorina-render IN... --out-dir DIR [flags]\n"
               "  Many files at once, with the flags above and these:\n"
             + CommandLineValues::helpLine ("IN...", "audio files, and folders whose audio files are rendered")
             + CommandLineValues::helpLine (juce::String (outDirFlag) + " DIR", "folder for the outputs (made when missing, and may be an")
             + CommandLineValues::helpLine ("", "input folder given --suffix); each keeps its input's name,")
             + CommandLineValues::helpLine ("", "format and sample depth: integer stays integer (16 or 24-bit),")
             + CommandLineValues::helpLine ("", "float WAV stays float, Ogg Vorbis becomes 32-bit float WAV;")
             + CommandLineValues::helpLine ("", "--bits gives every output one depth")
             + CommandLineValues::helpLine (juce::String (suffixFlag) + " TEXT", "added to each output's name, e.g. -tube (default none)")
             + CommandLineValues::helpLine (juce::String (jobsFlag) + " N", "files rendered at once: 1 to " + juce::String (maximumJobs)
                                                                              + " (default: the number of cores)")
             + CommandLineValues::helpLine (recursiveSwitch, "also the audio files in the folders' subfolders, keeping")
             + CommandLineValues::helpLine ("", "the tree below each folder in DIR")
             + "  Every file goes through a processor of its own. A file that fails does not stop the\n"
               "  others: the table at the end names its error, and the exit code is 1 (a file whose name\n"
               "  is not UTF-8 is such a failure). Two inputs that would be written to one output, or an\n"
               "  output that is an input, stop the batch before anything renders.\n";
        // clang-format on
    }
}
