#include "Commands.h"
#include "AudioFileInput.h"
#include "RenderJob.h"

juce::ConsoleApplication::Command makeRenderCommand()
{
    return { "",
             "IN OUT [flags]",
             "Renders the audio file IN through the processor into OUT (the default command)",
             CommandLineValues::helpLine ("IN", "a WAV, AIFF, FLAC or Ogg Vorbis file, mono or stereo, 1000 to 768000 Hz")
               + RenderJob::describeFlags()
               + "  OUT is time-aligned with IN and as long: the processor's latency is compensated.\n"
                 "  Values are rounded to the control's step. OUT is written through a temporary file\n"
                 "  beside it, so a failed render leaves an existing OUT unchanged.",
             [] (const juce::ArgumentList& arguments)
             {
                 RenderJob job (arguments, 0);
                 const auto& files = job.getPositionals();

                 if (files.size() != 2)
                     CommandLineValues::failUsage ("expected two files, IN and OUT, but got "
                                                   + juce::String (files.size()));

                 const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
                 const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
                 const auto reader = openAudioFileInput (input, job.getFormats());
                 juce::AudioFormatReaderSource source (reader.get(), false);

                 job.run ({ source, reader->lengthInSamples, (int) reader->numChannels, reader->sampleRate,
                            input.getFileName(), &input },
                          output);
             } };
}
