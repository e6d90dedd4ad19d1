/*
 * Builds the default command, which renders one audio file or standard input into an output file,
 * or passes the job on for many files at once. The factory at the end pairs the render function
 * with its help text. RenderJob::run gets a callback that chooses the path once the job exists:
 * batch first, then standard input, then a named file. The two single paths name the render before
 * they run it.
 */
#include "Commands.h"
#include "batch/BatchRender.h"
#include "commandline/Interruption.h"
#include "render/AudioFileInput.h"
#include "render/RenderJob.h"
#include "render/RenderReport.h"

#include <algorithm>

namespace
{
    juce::String describeRenderFlags()
    {
        return CommandLineValues::helpLine ("IN", "a WAV, AIFF, FLAC or Ogg Vorbis file (told apart by its contents), mono")
            + CommandLineValues::helpLine ("", "or stereo, 1000 to 768000 Hz; also a FIFO or a process substitution,")
            + CommandLineValues::helpLine ("", "and - for standard input: each is read once, in order, the same way")
            + RenderJob::describeFlags()
            + "  OUT is time-aligned with IN and as long as the audio IN holds: the processor's latency\n"
              "  is compensated. Values are rounded to the control's step. OUT is written through a\n"
              "  temporary file beside it, so a failed render leaves an existing OUT unchanged. Flags\n"
              "  and files may come in any order, but after -- every word is a file name: give the\n"
              "  flags first, then --, then a file name that starts with a dash.\n"
            + RenderReport::describeJson()
            + BatchRender::describeFlags();
    }

    // Serves only to pick the hint in the file count error: after a bare -- even --out-dir counts
    // as a file name, so advising that flag would not help there.
    bool endsTheFlags (const juce::ArgumentList& arguments)
    {
        return std::any_of (arguments.arguments.begin(), arguments.arguments.end(),
                            [] (const juce::ArgumentList::Argument& argument) { return argument.text == "--"; });
    }

    void render (const juce::ArgumentList& arguments)
    {
        // From the start: opening a FIFO waits for its writer, and a signal must end that wait too.
        const ScopedInterruptHandler interrupts;

        RenderJob::run (arguments, 0, {}, BatchRender::getFlagNames(), BatchRender::getSwitchNames(), [&arguments] (RenderJob& job) {
            // Asked before the files are counted, because a batch takes any number of inputs and
            // no OUT, which the check for two files would refuse.
            if (BatchRender::isAskedFor (job.getFlags()))
            {
                BatchRender::run (job);
                return;
            }

            const auto& files = job.getPositionals();

            if (files.size() != 2)
                CommandLineValues::failUsage ("expected two files, IN and OUT, but got " + juce::String (files.size())
                                              + (endsTheFlags (arguments) ? "; after --, every word is a file name: give the flags before it"
                                                                          : " (for many files give --out-dir DIR)"));

            // Only the exact word - means standard input, so a file of that name can still be
            // given as ./- instead.
            if (files[0] == "-")
            {
                job.nameSingleRender ("standard input", files[1]);
                job.runSingle (openStandardInput(), files[1], nullptr);
                return;
            }

            const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
            job.nameSingleRender (input.getFullPathName(), files[1]);
            // Standard input passes nullptr here since it has no file; this pointer refers to a
            // local that lives until runSingle returns.
            job.runSingle (openAudioInput (input), files[1], &input);
        });
    }
}

CommandWithHelp makeRenderCommand()
{
    return { { "", "IN OUT [flags], or IN... --out-dir DIR [flags]", "Renders the audio file IN through the processor into OUT (the default command), or many files at once", {}, render },
             describeRenderFlags };
}
