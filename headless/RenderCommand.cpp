/*
 * Builds the default command, which renders one file, a WAV stream from standard input, or many
 * files at once. RenderJob parses the arguments once for all three. The batch is singled out
 * before the files are counted, because only a single render needs exactly two.
 */
#include "Commands.h"
#include "AudioFileInput.h"
#include "BatchRender.h"
#include "RenderJob.h"

namespace
{
    juce::String describeRenderFlags()
    {
        return CommandLineValues::helpLine ("IN", "a WAV, AIFF, FLAC or Ogg Vorbis file, mono or stereo, 1000 to 768000 Hz;")
            + CommandLineValues::helpLine ("", "- reads a WAV stream from standard input (no seeking)")
            + RenderJob::describeFlags()
            + "  In a pipeline: sox in.flac -t wav - | velorina-render - - --saturation 5 | sox -t wav - out.flac\n"
              "  OUT is time-aligned with IN and as long: the processor's latency is compensated.\n"
              "  Values are rounded to the control's step. OUT is written through a temporary file\n"
              "  beside it, so a failed render leaves an existing OUT unchanged. Give -- before a file\n"
              "  name that starts with a dash.\n"
            + BatchRender::describeFlags();
    }
}

juce::ConsoleApplication::Command makeRenderCommand()
{
    // The empty option fits a command that is run without being named: runVelorinaRender registers
    // it as the default.
    return { "",
             "IN OUT [flags], or IN... --out-dir DIR [flags]",
             "Renders the audio file IN through the processor into OUT (the default command), or many files at once",
             describeRenderFlags(),
             [] (const juce::ArgumentList& arguments) {
                 // Parsing starts at argument 0, as there is no option to step over. The batch's
                 // flags and switches are accepted in every case, since whether a batch is wanted
                 // is only known from the parsed flags.
                 RenderJob job (arguments, 0, {}, BatchRender::getFlagNames(), BatchRender::getSwitchNames());

                 if (BatchRender::isAskedFor (job.getFlags()))
                 {
                     BatchRender::run (job);
                     return;
                 }

                 const auto& files = job.getPositionals();

                 if (files.size() != 2)
                     CommandLineValues::failUsage ("expected two files, IN and OUT, but got " + juce::String (files.size())
                                                   + " (for many files give --out-dir DIR)");

                 // A stream has no file behind it, hence the nullptr where a file input passes its
                 // own location.
                 if (files[0] == "-")
                 {
                     job.runSingle (openStandardInput(), files[1], nullptr);
                     return;
                 }

                 // A relative name is resolved against the current directory; an absolute one is
                 // kept as it is. The local stays alive until runSingle returns, which uses its
                 // address when it checks the output's location.
                 const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
                 job.runSingle (openAudioFileInput (input, job.getFormats()), files[1], &input);
             } };
}
