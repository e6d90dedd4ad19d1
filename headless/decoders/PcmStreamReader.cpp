/*
 * Turns chunked PCM input into samples. The header helpers walk the chunks up to the samples, and
 * setLayout fixes how a frame is stored before the first decode. decode then fills frameBuffer,
 * removes padding between frames and converts to the base class's int or float buffers. If
 * endSamplesAtChunks was given ids, the bytes come through bytesBeforeChunks, which peeks before
 * consuming and stops at a chunk only when chunksRunToTheEnd confirms it, since audio can contain
 * the same four bytes by chance.
 */
#include "PcmStreamReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    constexpr int framesPerRead = 1024;
    constexpr int chunkHeaderBytes = 8;

    // The value depends on the machine's byte order, which does no harm because ids are compared
    // only with others made here.
    juce::uint32 idOf (const char* bytes)
    {
        juce::uint32 id;
        std::memcpy (&id, bytes, sizeof (id));
        return id;
    }

    // An id's first two characters, which rule out all but a few in 65536 positions of audio.
    size_t idStartOf (const char* bytes)
    {
        juce::uint16 start;
        std::memcpy (&start, bytes, sizeof (start));
        return start;
    }
}

bool PcmStreamReader::Chunk::is (const char* chunkName) const noexcept
{
    return std::memcmp (id, chunkName, 4) == 0;
}

juce::String PcmStreamReader::Chunk::describeId() const
{
    const auto isText = std::all_of (std::begin (id), std::end (id), [] (char c) { return c >= 0x20 && c < 0x7f; });
    return isText ? "\"" + juce::String (id, 4) + "\"" : "0x" + juce::String::toHexString (id, 4, 0);
}

std::optional<PcmStreamReader::Chunk> PcmStreamReader::readChunkHeader (bool bigEndian)
{
    Chunk chunk;
    char size[4];

    // A header cut off partway counts as the end of the input, the same as no header at all.
    if (source.read (chunk.id, 4) != 4 || source.read (size, 4) != 4)
        return std::nullopt;

    chunk.size = bigEndian ? juce::ByteOrder::bigEndianInt (size) : juce::ByteOrder::littleEndianInt (size);
    return chunk;
}

void PcmStreamReader::skipRestOf (const Chunk& chunk, juce::int64 alreadyRead, const juce::String& lookingFor)
{
    // Chunks are padded to an even length.
    const auto start = source.getPosition() - alreadyRead;
    const auto end = start + (juce::int64) chunk.size + (chunk.size & 1);

    // A missing padding byte is forgiven. For a chunk of 5 bytes the target is start + 6; an input
    // that ends at start + 5 misses it but still holds the whole body, so nothing fails.
    if (! source.setPosition (end) && source.getPosition() < start + (juce::int64) chunk.size)
        name.fail ("has a " + chunk.describeId() + " chunk that claims " + juce::String (chunk.size) + " bytes, more than the "
                   + juce::String (source.getPosition()) + " the input holds, so " + lookingFor
                   + " cannot be found; it is cut short or damaged");
}

void PcmStreamReader::setLayout (const SampleLayout& layoutToUse, int channels)
{
    layout = layoutToUse;
    // A header's frame size is kept only if the samples fit in it: stereo in 3-byte containers
    // needs 6, so 4 becomes 6 and 8 stays 8 with 2 bytes of padding. The minimum of 1 keeps decode
    // from dividing by zero.
    layout.frameBytes = juce::jmax (1, layout.frameBytes, channels * layout.containerBytes);
    bitsPerSample = (unsigned int) layout.bits;
    usesFloatingPointData = layout.isFloat;
}

void PcmStreamReader::endSamplesAtChunks (const char* const* ids, size_t numIds, std::optional<juce::int64> formEnd,
                                          bool bigEndianSizes)
{
    for (size_t i = 0; i < numIds; ++i)
    {
        chunkIds.push_back (idOf (ids[i]));
        chunkIdStarts[idStartOf (ids[i])] = true;
    }

    chunksEnd = formEnd;
    chunkSizesBigEndian = bigEndianSizes;
}

int PcmStreamReader::decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples)
{
    // The source now stands at the frame where the chunks were found, and reading on would play
    // them as audio.
    if (samplesEnded)
        return 0;

    const auto frameBytes = layout.frameBytes;

    // Allocated at the first call, when the layout is known, with room for the chunk header that
    // bytesBeforeChunks peeks at beyond the frames.
    if (frameBuffer == nullptr)
        frameBuffer.malloc ((size_t) (frameBytes * framesPerRead + chunkHeaderBytes));

    const auto wantedBytes = juce::jmin (numSamples, framesPerRead) * frameBytes;
    const auto bytes = chunkIds.empty() ? source.read (frameBuffer.get(), wantedBytes) : bytesBeforeChunks (wantedBytes);
    // An incomplete last frame is dropped: 10 bytes in frames of 4 give 2 frames. Returning fewer
    // than numSamples is fine, as readSamples calls again until it gets 0.
    const auto frames = bytes / frameBytes;

    // The converters step by the samples' size alone, so the padding has to go first.
    packFrames (frames);

    if (layout.containerBytes == 8)
        convertDoubles (destSamples, numDestChannels, startOffset, frames);
    else if (layout.bigEndian)
        convert<juce::AudioData::BigEndian> (destSamples, numDestChannels, startOffset, frames);
    else
        convert<juce::AudioData::LittleEndian> (destSamples, numDestChannels, startOffset, frames);

    return frames;
}

int PcmStreamReader::bytesBeforeChunks (int numBytes)
{
    // The frames are looked at before they are taken: a chunk may begin at any frame (a byte
    // after it, as chunks start at even positions in the file), and its header may reach past
    // the frames asked for.
    const auto start = source.getPosition();
    const auto seen = source.peek (frameBuffer.get(), numBytes + chunkHeaderBytes);
    const auto bytes = juce::jmin (numBytes, seen);
    const auto frameBytes = layout.frameBytes;
    const auto* buffer = frameBuffer.get();

    for (int frame = 0; frame < bytes; frame += frameBytes)
    {
        // With start 44 and 3-byte frames, frame 3 lies at position 47, which is odd, so the id is
        // looked for at 4, position 48.
        const auto chunk = frame + (int) ((start + frame) & 1);

        // The tests run from cheap to costly: the bounds, which also keep the id reads inside the
        // peeked bytes, then two characters, the whole id, and last a peek of up to 64 KiB.
        if (chunk + chunkHeaderBytes <= seen && chunkIdStarts[idStartOf (buffer + chunk)] && isChunkId (buffer + chunk)
            && chunksRunToTheEnd (start + chunk))
        {
            samplesEnded = true;
            // The frames before the chunk are already in frameBuffer from the peek; this only
            // consumes them.
            source.setPosition (start + frame);
            return frame;
        }
    }

    // The peek left the position alone, so without this the next call would deliver the same
    // frames again.
    source.setPosition (start + bytes);
    return bytes;
}

bool PcmStreamReader::isChunkId (const char* bytes) const noexcept
{
    return std::find (chunkIds.begin(), chunkIds.end(), idOf (bytes)) != chunkIds.end();
}

bool PcmStreamReader::chunksRunToTheEnd (juce::int64 position)
{
    // A buffer of its own, because the caller is still scanning frameBuffer.
    if (lookahead == nullptr)
        lookahead.malloc ((size_t) SequentialInput::largestPeek);

    const auto start = source.getPosition();
    const auto seen = (juce::int64) source.peek (lookahead.get(), SequentialInput::largestPeek);
    // Only a short peek proves that the input ends within the window; a full one leaves that open.
    const auto inputEnds = seen < SequentialInput::largestPeek;

    for (auto offset = position - start; offset + chunkHeaderBytes <= seen && isChunkId (lookahead + offset);)
    {
        const auto* sizeBytes = lookahead + offset + 4;
        const auto size = chunkSizesBigEndian ? juce::ByteOrder::bigEndianInt (sizeBytes) : juce::ByteOrder::littleEndianInt (sizeBytes);
        const auto end = offset + chunkHeaderBytes + (juce::int64) size;
        const auto padded = end + (size & 1);

        // The last chunk may lack its padding byte: at offset 0 a size of 5 gives an end of 13 and
        // a padded end of 14, and either may match.
        if (chunksEnd.has_value() && (start + end == *chunksEnd || start + padded == *chunksEnd))
            return true;

        if (inputEnds && (end == seen || padded == seen))
            return true;

        // This moves on by at least the 8 header bytes, so the loop ends even for chunks of size
        // 0.
        offset = padded;
    }

    return false;
}

void PcmStreamReader::packFrames (int numFrames)
{
    const auto sampleBytes = (int) numChannels * layout.containerBytes;

    if (sampleBytes == layout.frameBytes)
        return;

    // Frame 0 is already in place. Going upwards, no frame is overwritten before it is moved: with
    // 4 sample bytes in frames of 6, frame 1 goes from byte 6 to 4 and frame 2 from 12 to 8.
    // Source and target can overlap, hence memmove.
    for (int frame = 1; frame < numFrames; ++frame)
        std::memmove (frameBuffer + frame * sampleBytes, frameBuffer + frame * layout.frameBytes, (size_t) sampleBytes);
}

template <typename Endianness>
void PcmStreamReader::convert (int* const* dest, int numDest, int offset, int frames) const
{
    using namespace juce;
    const auto numSource = (int) numChannels;
    const auto* bytes = frameBuffer.get();

    // The default case is the 4-byte container, as decode sends 8-byte samples to convertDoubles.
    switch (layout.containerBytes)
    {
        // clang-format off
        case 1:
            if (layout.unsignedBytes) ReadHelper<AudioData::Int32, AudioData::UInt8, Endianness>::read (dest, offset, numDest, bytes, numSource, frames);
            else                      ReadHelper<AudioData::Int32, AudioData::Int8,  Endianness>::read (dest, offset, numDest, bytes, numSource, frames);
            break;
        case 2:  ReadHelper<AudioData::Int32, AudioData::Int16, Endianness>::read (dest, offset, numDest, bytes, numSource, frames); break;
        case 3:  ReadHelper<AudioData::Int32, AudioData::Int24, Endianness>::read (dest, offset, numDest, bytes, numSource, frames); break;
        default:
            if (layout.isFloat) ReadHelper<AudioData::Float32, AudioData::Float32, Endianness>::read (dest, offset, numDest, bytes, numSource, frames);
            else                ReadHelper<AudioData::Int32,   AudioData::Int32,   Endianness>::read (dest, offset, numDest, bytes, numSource, frames);
            break;
            // clang-format on
    }
}

void PcmStreamReader::convertDoubles (int* const* dest, int numDest, int offset, int frames) const
{
    // The chain runs in single precision; a value beyond its range is as infinite there.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    const auto numSource = (int) numChannels;

    for (int channel = 0; channel < numDest; ++channel)
    {
        if (dest[channel] == nullptr)
            continue;

        auto* samples = reinterpret_cast<float*> (dest[channel]) + offset;

        if (channel >= numSource)
        {
            std::fill_n (samples, frames, 0.0f);
            continue;
        }

        for (int i = 0; i < frames; ++i)
        {
            const auto* bytes = frameBuffer + (i * numSource + channel) * 8;
            // The byte order is settled on an integer, whose bits are then copied into the double.
            const auto bits = layout.bigEndian ? juce::ByteOrder::bigEndianInt64 (bytes) : juce::ByteOrder::littleEndianInt64 (bytes);
            double value;
            std::memcpy (&value, &bits, sizeof (value));
            // Converting a double outside float's range is undefined, so 1e39 is set to infinity
            // by hand. A NaN fails this comparison and stays a NaN through the cast.
            if (std::abs (value) > largest)
                samples[i] = value < 0.0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            else
                samples[i] = (float) value;
        }
    }
}
