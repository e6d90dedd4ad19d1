/*
 * Decodes a WAV that arrives through a forward-only stream. The constructor parses the header,
 * which sets the inherited format fields and leaves the stream at the first sample byte. From
 * there readSamples takes blocks of frames, converts them and fills whatever lies past the end
 * from zero bytes, with samplesDelivered and endReached as its place in the stream. Header
 * problems leave through failStream as file errors, whereas running out of samples later is not an
 * error.
 */
#include "WavStreamReader.h"
#include "CommandLineValues.h"
#include "WavEncoding.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    // Data sizes that stand for "not known" in the headers of streams.
    constexpr juce::uint32 unknownSizes[] { 0, 0xffffffff, 0x7ffff000 };

    // Enough for the 26 bytes findFormatTag needs from an extensible header; the rest of a longer
    // chunk is skipped by readHeader.
    constexpr int largestFmtChunkRead = 64;
    constexpr int framesPerRead = 1024;
    constexpr int acceptedPcmBits[] { 8, 16, 24, 32 };

    bool isUnknownSize (juce::uint32 size)
    {
        return std::find (std::begin (unknownSizes), std::end (unknownSizes), size) != std::end (unknownSizes);
    }

    [[noreturn]] void failStream (const juce::String& name, const juce::String& problem)
    {
        CommandLineValues::fail (name + " " + problem, CommandLineValues::fileErrorExitCode);
    }
}

WavStreamReader::WavStreamReader (juce::InputStream* stream, const juce::String& name)
    : juce::AudioFormatReader (stream, "WAV stream")
{
    // Has to come before the allocation: bytesPerFrame is 0 until the format chunk has been read.
    readHeader (name);
    frameBuffer.malloc ((size_t) (bytesPerFrame * framesPerRead));
}

void WavStreamReader::readHeader (const juce::String& name)
{
    char riff[4] {}, wave[4] {};
    const auto readRiff = input->read (riff, 4);
    // The RIFF size is read only to move past it; the length is taken from the data chunk.
    input->readInt();
    input->read (wave, 4);

    // clang-format off
    if (readRiff < 4 || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0)
        || std::memcmp (wave, "WAVE", 4) != 0)
        failStream (name, "is not a WAV stream" + (readRiff == 0 ? juce::String (" (it is empty)") : juce::String())
                          + "; \"-\" reads WAV only: convert on the way, e.g. sox in.flac -t wav - | velorina-render - out.wav");
    // clang-format on

    for (;;)
    {
        char id[4];

        if (input->read (id, 4) != 4)
            failStream (name, "ends before its audio data");

        const auto size = (juce::uint32) input->readInt();

        if (std::memcmp (id, "data", 4) == 0)
        {
            // bytesPerFrame stays 0 until readFormat has succeeded, so this test enforces the
            // chunk order and also keeps the division below from dividing by zero.
            if (bytesPerFrame == 0)
                failStream (name, "has audio data before its format (no \"fmt \" chunk); the stream is damaged");

            // RF64 files carry 0xffffffff here, so their length counts as unknown. A known size is
            // rounded down to whole frames: 1003 bytes of 16-bit stereo, at 4 bytes a frame, give
            // 250.
            lengthKnown = ! isUnknownSize (size);
            // Half the maximum leaves headroom for arithmetic on the length before it overflows.
            lengthInSamples = lengthKnown ? (juce::int64) size / bytesPerFrame : std::numeric_limits<juce::int64>::max() / 2;
            return;
        }

        auto toSkip = (juce::int64) size + (size & 1);   // chunks are padded to an even length

        // Only what readFormat left unread is skipped: nothing of an 18-byte chunk, 36 bytes of a
        // 100-byte one.
        if (std::memcmp (id, "fmt ", 4) == 0)
            toSkip -= readFormat (name, size);

        if (! input->setPosition (input->getPosition() + toSkip))
            failStream (name, "ends before its audio data");
    }
}

// Sets the channel count, sample rate, bit depth and frame size from fixed offsets in the chunk.
// The last of these fields ends at byte 16, hence the smallest size accepted.
int WavStreamReader::readFormat (const juce::String& name, juce::uint32 size)
{
    juce::uint8 body[largestFmtChunkRead] {};
    const auto toRead = (int) juce::jmin ((juce::uint32) sizeof (body), size);

    if (size < 16 || input->read (body, toRead) != toRead)
        failStream (name, "has a damaged format (\"fmt \") chunk");

    const auto tag = WavEncoding::findFormatTag (body, (size_t) toRead);
    numChannels = (unsigned int) juce::ByteOrder::littleEndianShort (body + 2);
    sampleRate = (double) juce::ByteOrder::littleEndianInt (body + 4);
    bitsPerSample = (unsigned int) juce::ByteOrder::littleEndianShort (body + 14);
    usesFloatingPointData = tag == WavEncoding::ieeeFloat;

    const auto isAcceptedPcm = tag == WavEncoding::pcm
        && std::find (std::begin (acceptedPcmBits), std::end (acceptedPcmBits), (int) bitsPerSample)
            != std::end (acceptedPcmBits);

    // Float is accepted at 32 bits only, so 64-bit float is refused as "64-bit float"; a tag that
    // is neither PCM nor float is named by describe instead.
    if (! (isAcceptedPcm || (usesFloatingPointData && bitsPerSample == 32)))
    {
        // clang-format off
        const auto encoding = tag == WavEncoding::pcm || usesFloatingPointData
                                ? juce::String ((int) bitsPerSample) + "-bit " + (usesFloatingPointData ? "float" : "PCM")
                                : WavEncoding::describe (tag);
        failStream (name, "holds " + encoding + " samples, which are not supported; "
                          + WavEncoding::acceptedEncodings() + "; " + WavEncoding::conversionHint ("in.wav"));
        // clang-format on
    }

    if (numChannels == 0)
        failStream (name, "has no channels");

    // Two channels of 24 bits give 6 bytes. The checks above leave at least one channel and 8
    // bits, so the result is not 0.
    bytesPerFrame = (int) (numChannels * bitsPerSample / 8);
    return toRead;
}

// Serves the whole request in rounds of at most 1024 frames and returns true even past the end; a
// caller learns where the real samples stopped from getSamplesDelivered and reachedEnd.
bool WavStreamReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    // Every read continues where the last one ended: a pipe cannot go back.
    jassert (startSampleInFile == samplesDelivered || endReached);
    juce::ignoreUnused (startSampleInFile);

    while (numSamples > 0)
    {
        auto wanted = juce::jmin (numSamples, framesPerRead);

        // Keeps chunks that follow the audio data from being read as samples: with 500 frames
        // left, a round of 1024 asks for 500.
        if (lengthKnown)
            wanted = (int) juce::jmin ((juce::int64) wanted, juce::jmax ((juce::int64) 0, lengthInSamples - samplesDelivered));

        const auto bytesRead = endReached || wanted == 0 ? 0 : input->read (frameBuffer.get(), wanted * bytesPerFrame);
        const auto frames = bytesRead / bytesPerFrame;

        // A short read is taken as the end for good, and the bytes of an incomplete last frame are
        // dropped by the division above. A known length that is used up arrives here as wanted ==
        // 0.
        if (frames < wanted || wanted == 0)
            endReached = true;

        // The round's share of the request, not of the stream: if 500 of 1024 frames were read,
        // the other 524 are zeroed, so no stale bytes of an earlier round get converted.
        const auto numThisTime = juce::jmin (numSamples, framesPerRead);
        std::memset (frameBuffer.get() + frames * bytesPerFrame, 0, (size_t) ((numThisTime - frames) * bytesPerFrame));

        using LittleEndian = juce::AudioData::LittleEndian;
        const auto numSource = (int) numChannels;

        // Integer samples are widened to 32-bit integers and float samples stay float, which is
        // what usesFloatingPointData tells the caller to expect in the int buffers.
        switch (bitsPerSample)
        {
            // clang-format off
            case 8:   ReadHelper<juce::AudioData::Int32, juce::AudioData::UInt8, LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, frameBuffer.get(), numSource, numThisTime); break;
            case 16:  ReadHelper<juce::AudioData::Int32, juce::AudioData::Int16, LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, frameBuffer.get(), numSource, numThisTime); break;
            case 24:  ReadHelper<juce::AudioData::Int32, juce::AudioData::Int24, LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, frameBuffer.get(), numSource, numThisTime); break;
            // clang-format on
            default:
                if (usesFloatingPointData)
                    ReadHelper<juce::AudioData::Float32, juce::AudioData::Float32, LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, frameBuffer.get(), numSource, numThisTime);
                else
                    ReadHelper<juce::AudioData::Int32, juce::AudioData::Int32, LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, frameBuffer.get(), numSource, numThisTime);
                break;
        }

        // Counts frames from the stream only, while the destination also advances over the
        // padding.
        samplesDelivered += frames;
        startOffsetInDestBuffer += numThisTime;
        numSamples -= numThisTime;
    }

    return true;
}
