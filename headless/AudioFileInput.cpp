#include "AudioFileInput.h"
#include "CommandLineValues.h"

#include <cstring>
#include <iostream>

namespace
{
    constexpr int maximumChannels = 2;
    constexpr double lowestSampleRate = 1000.0;
    constexpr double highestSampleRate = 768000.0;

    // Where the samples of a WAV ("data" chunk) or AIFF ("SSND" chunk) file begin, found by walking
    // the chunks after the 12-byte file header; -1 when there is no such chunk.
    juce::int64 findSampleDataStart (juce::InputStream& stream, bool isAiff)
    {
        constexpr juce::int64 fileHeaderBytes = 12;
        stream.setPosition (fileHeaderBytes);

        for (;;)
        {
            char id[4];

            if (stream.read (id, 4) != 4)
                return -1;

            const auto size = (juce::int64) (juce::uint32) (isAiff ? stream.readIntBigEndian() : stream.readInt());
            const auto body = stream.getPosition();

            if (stream.isExhausted())
                return -1;

            if (! isAiff && std::memcmp (id, "data", 4) == 0)
                return body;

            // The SSND chunk starts with an offset to the samples and a block size.
            if (isAiff && std::memcmp (id, "SSND", 4) == 0)
                return body + 8 + (juce::int64) (juce::uint32) stream.readIntBigEndian();

            // Chunks are padded to an even length.
            if (! stream.setPosition (body + size + (size & 1)))
                return -1;
        }
    }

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

    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        failInput (file, "has a sample rate of " + juce::String (reader->sampleRate) + " Hz; accepted: "
                           + juce::String (lowestSampleRate, 0) + " to " + juce::String (highestSampleRate, 0) + " Hz");

    if (reader->lengthInSamples < 0)
        failInput (file, "has no valid length (it may be damaged)");

    // A truncated WAV or AIFF file still claims the length of the whole; past its data the reader
    // would hand out silence, for hours if the damaged header says so.
    const auto heldLength = lengthHeldByFile (*reader, file);

    if (heldLength < reader->lengthInSamples)
    {
        std::cerr << "warning: input \"" << file.getFullPathName() << "\" holds " << heldLength
                  << " samples but its header claims " << reader->lengthInSamples
                  << " (is it truncated?); rendering the samples it holds" << std::endl;
        reader->lengthInSamples = heldLength;
    }

    return reader;
}

juce::int64 lengthHeldByFile (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    const auto isWav = reader.getFormatName() == "WAV file";
    const auto isAiff = reader.getFormatName() == "AIFF file";

    if (! (isWav || isAiff) || bytesPerFrame <= 0)
        return reader.lengthInSamples;

    juce::FileInputStream stream (file);
    const auto dataStart = stream.openedOk() ? findSampleDataStart (stream, isAiff) : -1;

    if (dataStart < 0)
        return reader.lengthInSamples;

    return juce::jlimit ((juce::int64) 0, reader.lengthInSamples, (file.getSize() - dataStart) / bytesPerFrame);
}
