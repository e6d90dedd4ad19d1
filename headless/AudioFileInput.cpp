/*
 * Opens a file or standard input for rendering and returns an AudioInput with its format, length
 * and a SampleSource to pull blocks from. Both routes create a reader, check its channels and
 * rate, then wrap it in a source that keeps only a reference to it, so the AudioInput has to own
 * the reader as long as the source is used. For files the claimed length is first cut to what the
 * file can hold. A refused input leaves through failInput, which doesn't return, so the code after
 * a check can rely on it.
 */
#include "AudioFileInput.h"
#include "CommandLineValues.h"
#include "Console.h"
#include "StandardStreams.h"
#include "WavEncoding.h"
#include "WavStreamReader.h"

#include <cstring>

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

            // Chunk sizes are unsigned 32-bit numbers. Going through uint32 keeps a size of 2 GiB
            // or more positive; a direct widening would make it negative and send the walk
            // backwards.
            const auto size = (juce::int64) (juce::uint32) (isAiff ? stream.readIntBigEndian() : stream.readInt());
            // The body starts after the 8 bytes of id and size. With a 16-byte first chunk in a
            // WAV, its body is at 20, the next chunk header at 36 and that chunk's body at 44.
            const auto body = stream.getPosition();

            // A chunk header that ends the file has no body, so it counts as not found, even for a
            // sample chunk.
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

    [[noreturn]] void failInput (const juce::String& input, const juce::String& problem)
    {
        CommandLineValues::fail (input + " " + problem, CommandLineValues::fileErrorExitCode);
    }

    [[noreturn]] void failInput (const juce::File& file, const juce::String& problem)
    {
        failInput ("input \"" + file.getFullPathName() + "\"", problem);
    }

    // The rate test is written as a negated "inside the range", so a NaN rate is refused too;
    // testing for "below or above" would let it pass.
    void checkChannelsAndRate (const juce::AudioFormatReader& reader, const juce::String& input)
    {
        if (reader.numChannels < 1 || reader.numChannels > (unsigned int) maximumChannels)
            failInput (input, "has " + juce::String (reader.numChannels) + " channels; only mono and stereo files are accepted");

        // clang-format off
        if (! (reader.sampleRate >= lowestSampleRate && reader.sampleRate <= highestSampleRate))
            failInput (input, "has a sample rate of " + juce::String (reader.sampleRate) + " Hz; accepted: "
                              + juce::String (lowestSampleRate, 0) + " to " + juce::String (highestSampleRate, 0) + " Hz");
        // clang-format on
    }

    // Samples from a reader of known length, as JUCE's reader source hands them out.
    class ReaderSamples : public SampleSource
    {
    public:
        ReaderSamples (juce::AudioFormatReader& readerToUse, juce::int64 lengthToRead)
            : reader (readerToUse), length (lengthToRead) {}

        int read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            // The last block is cut to what remains, and after it the count is 0. With a length of
            // 1000 and a position of 768, a request for 512 gives 232. The reader is thus never
            // asked for samples past the length.
            const auto count = (int) juce::jlimit<juce::int64> (0, numSamples, length - position);
            reader.read (&buffer, 0, count, position, true, true);
            position += count;
            return count;
        }

    private:
        juce::AudioFormatReader& reader;
        const juce::int64 length;
        juce::int64 position = 0;
    };

    // Samples from a stream, to its end or to the length its header gives.
    class StreamSamples : public SampleSource
    {
    public:
        explicit StreamSamples (WavStreamReader& readerToUse) : reader (readerToUse) {}

        int read (juce::AudioBuffer<float>& buffer, int numSamples) override
        {
            // The number of samples read is the growth of the reader's delivered count, which at
            // the end of the stream can be less than the number asked for. Passing that count as
            // the start position keeps the reading strictly sequential, as a stream can't seek.
            const auto before = reader.getSamplesDelivered();
            reader.read (&buffer, 0, numSamples, before, true, true);
            const auto delivered = reader.getSamplesDelivered();

            // A stream that ends early is still rendered, with one warning. Without a known length
            // there is nothing to compare with, and the flag stops further reads at the end from
            // repeating the message.
            if (reader.reachedEnd() && reader.isLengthKnown() && delivered < reader.lengthInSamples && ! warnedShort)
            {
                Console::warning ("standard input ended after " + juce::String (delivered) + " samples, before the "
                                  + juce::String (reader.lengthInSamples) + " its header announced (was the stream cut short?)");
                warnedShort = true;
            }

            return (int) (delivered - before);
        }

    private:
        WavStreamReader& reader;
        bool warnedShort = false;
    };

    juce::String describeUnreadable (const juce::File& file)
    {
        // A WAV whose sample encoding is recognised but unsupported gets a precise message with a
        // conversion hint; everything else gets the general one.
        if (const auto tag = WavEncoding::findUnsupportedEncoding (file))
            return "is a WAV file of " + WavEncoding::describe (*tag) + " samples, which are not supported; "
                + WavEncoding::acceptedEncodings() + "; " + WavEncoding::conversionHint (file.getFileName());

        return "is not in a known audio format (or is damaged); accepted: WAV, AIFF, FLAC and Ogg Vorbis";
    }
}

AudioInput openStandardInput()
{
    const juce::String input ("standard input");

    // This comes before the reader is created, which would otherwise wait for someone to type a
    // WAV header.
    if (StandardInputStream::isTerminal())
        failInput (input, "is a terminal; \"-\" as IN reads a WAV stream piped in, e.g. sox in.flac -t wav - | velorina-render - out.wav");

    auto reader = std::make_unique<WavStreamReader> (new StandardInputStream(), input);
    checkChannelsAndRate (*reader, input);

    AudioInput opened;
    // The source refers to the reader object, not to this pointer, so the reference stays valid
    // when ownership moves into the result below. After that move the local pointer is null, so
    // every field is read before it.
    opened.samples = std::make_unique<StreamSamples> (*reader);
    opened.numChannels = (int) reader->numChannels;
    opened.sampleRate = reader->sampleRate;
    opened.name = input;

    if (reader->isLengthKnown())
        opened.lengthInSamples = reader->lengthInSamples;

    opened.reader = std::move (reader);
    return opened;
}

AudioInput openAudioFileInput (const juce::File& file, juce::AudioFormatManager& formats)
{
    // A folder would also fail the existence test below, with the misleading message that it does
    // not exist.
    if (file.isDirectory())
        failInput (file, "is a folder; give an audio file");

    if (! file.existsAsFile())
        failInput (file, "does not exist");

    // Opening the stream here, rather than letting the format manager do it, separates a file that
    // can't be read, reported with the system's reason, from one in an unknown format.
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        failInput (file, "cannot be read: " + stream->getStatus().getErrorMessage());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        failInput (file, describeUnreadable (file));

    checkChannelsAndRate (*reader, "input \"" + file.getFullPathName() + "\"");

    if (reader->lengthInSamples < 0)
        failInput (file, "has no valid length (it may be damaged)");

    // A truncated WAV or AIFF file still claims the length of the whole; past its data the reader
    // would hand out silence, for hours if the damaged header says so.
    const auto heldLength = lengthHeldByFile (*reader, file);

    if (heldLength < reader->lengthInSamples)
    {
        Console::warning ("input \"" + file.getFullPathName() + "\" holds " + juce::String (heldLength)
                          + " samples but its header claims " + juce::String (reader->lengthInSamples)
                          + " (is it truncated?); rendering the samples it holds");
        // The reader is corrected before the source and the result copy its length, so all three
        // agree.
        reader->lengthInSamples = heldLength;
    }

    AudioInput opened;
    opened.samples = std::make_unique<ReaderSamples> (*reader, reader->lengthInSamples);
    opened.numChannels = (int) reader->numChannels;
    opened.sampleRate = reader->sampleRate;
    opened.lengthInSamples = reader->lengthInSamples;
    opened.name = file.getFileName();
    opened.reader = std::move (reader);
    return opened;
}

juce::int64 lengthHeldByFile (const juce::AudioFormatReader& reader, const juce::File& file)
{
    // One frame is a sample for every channel: 24-bit stereo takes 2 * 3 = 6 bytes. Less than 8
    // bits a sample gives 0, which the test below keeps from becoming a divisor.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    const auto isWav = reader.getFormatName() == "WAV file";
    const auto isAiff = reader.getFormatName() == "AIFF file";

    // In a compressed format the file size doesn't tell the number of samples.
    if (! (isWav || isAiff) || bytesPerFrame <= 0)
        return reader.lengthInSamples;

    juce::FileInputStream stream (file);
    const auto dataStart = stream.openedOk() ? findSampleDataStart (stream, isAiff) : -1;

    if (dataStart < 0)
        return reader.lengthInSamples;

    // With 1000044 bytes, data from 44 and 4 bytes a frame, the file holds 250000 samples,
    // whatever larger number the header claims. An incomplete last frame is dropped by the
    // division. Chunks after the samples are counted as well, which the upper limit makes up for.
    // A data start past the end of the file gives 0. The claimed length must not be negative,
    // which openAudioFileInput checks first.
    return juce::jlimit ((juce::int64) 0, reader.lengthInSamples, (file.getSize() - dataStart) / bytesPerFrame);
}
