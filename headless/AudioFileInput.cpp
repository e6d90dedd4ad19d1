#include "AudioFileInput.h"
#include "CommandLineValues.h"

namespace
{
    constexpr int maximumChannels = 2;

    [[noreturn]] void failInput (const juce::File& file, const juce::String& problem)
    {
        CommandLineValues::fail ("input \"" + file.getFullPathName() + "\" " + problem,
                                 CommandLineValues::fileErrorExitCode);
    }
}

std::unique_ptr<juce::AudioFormatReader> openAudioFileInput (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (file.isDirectory())
        failInput (file, "is a folder; give an audio file");

    if (! file.existsAsFile())
        failInput (file, "does not exist");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        failInput (file, "cannot be read: " + stream->getStatus().getErrorMessage());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        failInput (file, "is not in a known audio format (or is damaged); accepted: WAV, AIFF, FLAC and Ogg Vorbis");

    if (reader->numChannels < 1 || reader->numChannels > (unsigned int) maximumChannels)
        failInput (file, "has " + juce::String (reader->numChannels) + " channels; only mono and stereo files are accepted");

    if (! (reader->sampleRate > 0.0) || reader->lengthInSamples < 0)
        failInput (file, "has no valid sample rate or length (it may be damaged)");

    return reader;
}
