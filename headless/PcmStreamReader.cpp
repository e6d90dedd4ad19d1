/*
 * Walks the chunks of a WAV or AIFF stream and turns its interleaved sample frames into separate
 * channels of 32-bit values. Chunk headers are read and unwanted bodies skipped until the samples
 * are found, and setLayout() then records how a frame is stored. It has to run before the first
 * decode(), which sizes its one buffer from that layout and keeps it for later calls. Every step
 * advances the same source, so reads must follow the order of the bytes in the file.
 */
#include "PcmStreamReader.h"

#include <cstring>

namespace
{
    // Limits one decode() call and sets the buffer size, so memory use does not depend on how much
    // the caller asks for.
    constexpr int framesPerRead = 1024;
}

bool PcmStreamReader::Chunk::is (const char* chunkName) const noexcept
{
    // The id has no terminating zero, so exactly four bytes are compared; the name needs four
    // characters too, with the space in "fmt " included.
    return std::memcmp (id, chunkName, 4) == 0;
}

juce::String PcmStreamReader::Chunk::describeId() const
{
    // Where char is signed, bytes from 0x80 up are negative and fail the first test, so they count
    // as not text. The bytes 00 01 02 03 give 0x00010203.
    const auto isText = std::all_of (std::begin (id), std::end (id), [] (char c) { return c >= 0x20 && c < 0x7f; });
    return isText ? "\"" + juce::String (id, 4) + "\"" : "0x" + juce::String::toHexString (id, 4, 0);
}

std::optional<PcmStreamReader::Chunk> PcmStreamReader::readChunkHeader (bool bigEndian)
{
    Chunk chunk;
    char size[4];

    // One to seven stray bytes at the end count as the end of the input, not as an error.
    if (source.read (chunk.id, 4) != 4 || source.read (size, 4) != 4)
        return std::nullopt;

    chunk.size = bigEndian ? juce::ByteOrder::bigEndianInt (size) : juce::ByteOrder::littleEndianInt (size);
    return chunk;
}

void PcmStreamReader::skipRestOf (const Chunk& chunk, juce::int64 alreadyRead, const juce::String& lookingFor)
{
    // Chunks are padded to an even length.
    const auto start = source.getPosition() - alreadyRead;
    // The sum is made in 64 bits, as a size close to 4 GiB plus the offset would wrap in 32.
    const auto end = start + (juce::int64) chunk.size + (chunk.size & 1);

    // A missing padding byte after the last chunk is accepted. With a body of 5 bytes starting at
    // 100, the target is 106, but an input that ends at 105 still holds the whole chunk.
    if (! source.setPosition (end) && source.getPosition() < start + (juce::int64) chunk.size)
        name.fail ("has a " + chunk.describeId() + " chunk that claims " + juce::String (chunk.size) + " bytes, more than the "
                   + juce::String (source.getPosition()) + " the input holds, so " + lookingFor
                   + " cannot be found; it is cut short or damaged");
}

void PcmStreamReader::setLayout (const SampleLayout& layoutToUse, int channels)
{
    layout = layoutToUse;
    bitsPerSample = (unsigned int) layout.containerBytes * 8;
    usesFloatingPointData = layout.isFloat;
    // decode() divides by this, so it must not be zero.
    bytesPerFrame = juce::jmax (1, channels * layout.containerBytes);
}

int PcmStreamReader::decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples)
{
    if (frameBuffer == nullptr)
        frameBuffer.malloc ((size_t) (bytesPerFrame * framesPerRead));

    const auto wanted = juce::jmin (numSamples, framesPerRead);
    // The division drops a frame that was cut off: 10 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 2 frames. The result can be smaller than numSamples, so the caller has to go by the
    // returned count.
    const auto frames = source.read (frameBuffer.get(), wanted * bytesPerFrame) / bytesPerFrame;

    if (layout.bigEndian)
        convert<juce::AudioData::BigEndian> (destSamples, numDestChannels, startOffset, frames);
    else
        convert<juce::AudioData::LittleEndian> (destSamples, numDestChannels, startOffset, frames);

    return frames;
}

template <typename Endianness>
void PcmStreamReader::convert (int* const* dest, int numDest, int offset, int frames) const
{
    using namespace juce;
    // ReadHelper steps through the interleaved source by this channel count, skips null
    // destinations and clears destination channels that the source lacks.
    const auto numSource = (int) numChannels;
    const auto* bytes = frameBuffer.get();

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
            // Floats are stored as float bits in the int buffers, which usesFloatingPointData
            // tells the reader's user. Integers are scaled to the full 32-bit range instead.
            if (layout.isFloat) ReadHelper<AudioData::Float32, AudioData::Float32, Endianness>::read (dest, offset, numDest, bytes, numSource, frames);
            else                ReadHelper<AudioData::Int32,   AudioData::Int32,   Endianness>::read (dest, offset, numDest, bytes, numSource, frames);
            break;
            // clang-format on
    }
}
