/*
 * Writes WAV data to a stream whose final length is not known at the start. The constructor writes
 * a header with a placeholder size, write() packs and appends blocks while counting their bytes,
 * and finish() pads the data and, where the stream can seek back, replaces the header with the
 * real sizes. Data too large for 32-bit sizes turns the header into RF64. The first failed write
 * sets a flag that makes later calls report failure.
 */
#include "WavFileWriter.h"
#include "decoders/WavEncoding.h"

namespace
{
    constexpr int ds64ChunkBytes = 28;   // RIFF size, data size, frame count, empty table
    constexpr int pcmFormatBytes = 16;
    constexpr int floatFormatBytes = 18;   // with cbSize 0, as float requires
    constexpr int factChunkBytes = 4;
    // Stays in the header when the stream cannot seek back. It is even, so it adds no padding to
    // the RIFF size.
    constexpr juce::uint32 unknownDataSize = 0x7ffff000;
    // The 1024 bytes held back leave room for the header chunks, which the 32-bit RIFF size counts
    // as well.
    constexpr juce::uint64 largestRiffData = 0xffffffffu - 1024;

    int chunkName (const char* name) { return (int) juce::ByteOrder::littleEndianInt (name); }
}

WavFileWriter::WavFileWriter (juce::OutputStream* stream, double rate, int channels, int bits, bool streamCanSeekBack)
    : juce::AudioFormatWriter (stream, "WAV file", rate, (unsigned int) channels, (unsigned int) bits),
      canSeekBack (streamCanSeekBack),
      headerStart (stream->getPosition())
{
    usesFloatingPointData = bits == 32;
    writeHeader (unknownDataSize, false);
}

WavFileWriter::~WavFileWriter()
{
    // Must happen here, because the base class deletes the output stream after this body.
    finish();
}

// Both forms of the header have the same length, 80 bytes for PCM and 94 for float, so the rewrite
// ends exactly where the samples begin.
void WavFileWriter::writeHeader (juce::uint64 dataBytes, bool isRF64)
{
    const auto bytesPerFrame = numChannels * bitsPerSample / 8;
    const auto formatBytes = usesFloatingPointData ? floatFormatBytes : pcmFormatBytes;
    const auto factBytes = usesFloatingPointData ? 8 + factChunkBytes : 0;
    // Chunks are padded to even length, and the RIFF size counts that byte while the data size
    // does not. Three mono frames of 24 bits are 9 data bytes, giving a RIFF size of 4 + 36 + 24 +
    // 8 + 9 + 1 = 82.
    const auto padding = dataBytes & 1;
    const auto riffBytes = 4 + (8 + ds64ChunkBytes) + (8 + formatBytes) + factBytes + 8 + dataBytes + padding;
    const auto frames = dataBytes / juce::jmax (1u, bytesPerFrame);

    // In one write: a reader of a FIFO may take a header that arrives in pieces for a short one.
    juce::MemoryOutputStream header;

    header.writeInt (chunkName (isRF64 ? "RF64" : "RIFF"));
    // All bits set tells an RF64 reader to take the size from the ds64 chunk.
    header.writeInt (isRF64 ? -1 : (int) (juce::uint32) riffBytes);
    header.writeInt (chunkName ("WAVE"));

    // Room for the 64-bit sizes: padding in a plain file, "ds64" in RF64.
    header.writeInt (chunkName (isRF64 ? "ds64" : "JUNK"));
    header.writeInt (ds64ChunkBytes);
    header.writeInt64 (isRF64 ? (juce::int64) riffBytes : 0);
    header.writeInt64 (isRF64 ? (juce::int64) dataBytes : 0);
    header.writeInt64 (isRF64 ? (juce::int64) frames : 0);
    header.writeInt (0);

    header.writeInt (chunkName ("fmt "));
    header.writeInt (formatBytes);
    header.writeShort ((short) (usesFloatingPointData ? WavEncoding::ieeeFloat : WavEncoding::pcm));
    header.writeShort ((short) numChannels);
    header.writeInt ((int) sampleRate);
    header.writeInt ((int) (bytesPerFrame * (unsigned int) sampleRate));
    header.writeShort ((short) bytesPerFrame);
    header.writeShort ((short) bitsPerSample);

    if (usesFloatingPointData)
    {
        header.writeShort (0);   // no extension
        header.writeInt (chunkName ("fact"));
        header.writeInt (factChunkBytes);
        header.writeInt (isRF64 ? -1 : (int) (juce::uint32) frames);
    }

    header.writeInt (chunkName ("data"));
    header.writeInt (isRF64 ? -1 : (int) (juce::uint32) dataBytes);

    if (! output->write (header.getData(), header.getDataSize()))
        failed = true;
}

bool WavFileWriter::write (const int** samples, int numSamples)
{
    if (failed)
        return false;

    const auto bytes = (size_t) numSamples * numChannels * bitsPerSample / 8;
    packed.ensureSize (bytes, false);

    using LittleEndian = juce::AudioData::LittleEndian;

    switch (bitsPerSample)
    {
        // clang-format off
        case 16:  WriteHelper<juce::AudioData::Int16, juce::AudioData::Int32, LittleEndian>::write (packed.getData(), (int) numChannels, samples, numSamples); break;
        case 24:  WriteHelper<juce::AudioData::Int24, juce::AudioData::Int32, LittleEndian>::write (packed.getData(), (int) numChannels, samples, numSamples); break;
        // Float samples arrive as int pointers too, and copying them as 32-bit integers keeps
        // their bits unchanged.
        default:  WriteHelper<juce::AudioData::Int32, juce::AudioData::Int32, LittleEndian>::write (packed.getData(), (int) numChannels, samples, numSamples); break;
            // clang-format on
    }

    if (! output->write (packed.getData(), bytes))
    {
        failed = true;
        return false;
    }

    dataBytesWritten += bytes;
    framesWritten += (juce::uint64) numSamples;
    return true;
}

bool WavFileWriter::finish()
{
    // Makes a second call harmless, such as the destructor's after an explicit finish().
    if (finished || output == nullptr)
        return ! failed;

    finished = true;

    if ((dataBytesWritten & 1) != 0 && ! output->writeByte (0))
        failed = true;

    if (canSeekBack && ! failed)
    {
        const auto end = output->getPosition();

        if (! output->setPosition (headerStart))
            failed = true;
        else
            writeHeader (dataBytesWritten, dataBytesWritten > largestRiffData);

        // Puts the position back behind the audio, as the rewrite left it after the header.
        output->setPosition (end);
    }

    output->flush();
    return ! failed;
}
