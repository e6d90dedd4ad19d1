/*
 * Writes a WAV stream in three steps: the constructor puts out a complete header, write appends
 * interleaved samples and counts their bytes, and finish pads the data and, where the stream can
 * seek back, writes the header again with the counted size. Both headers come from writeHeader and
 * have the same length, so the second covers the first exactly and leaves the samples alone. A
 * failed sample write is remembered, which refuses later blocks and makes finish report false.
 */
#include "WavFileWriter.h"
#include "WavEncoding.h"

namespace
{
    constexpr int ds64ChunkBytes = 28;   // RIFF size, data size, frame count, empty table
    constexpr int pcmFormatBytes = 16;
    constexpr int floatFormatBytes = 18;   // with cbSize 0, as float requires
    constexpr int factChunkBytes = 4;
    constexpr juce::uint32 unknownDataSize = 0x7ffff000;
    // The RIFF size also counts up to 86 header bytes and a pad byte; the 1024 bytes held back
    // keep that sum within 32 bits.
    constexpr juce::uint64 largestRiffData = 0xffffffffu - 1024;

    // Reading the four letters as a little-endian number makes writeInt, which writes
    // little-endian, put them out in their order.
    int chunkName (const char* name) { return (int) juce::ByteOrder::littleEndianInt (name); }
}

WavFileWriter::WavFileWriter (juce::OutputStream* stream, double rate, int channels, int bits,
                              std::optional<juce::int64> announcedLength, bool streamCanSeekBack)
    : juce::AudioFormatWriter (stream, "WAV file", rate, (unsigned int) channels, (unsigned int) bits),
      canSeekBack (streamCanSeekBack),
      headerStart (stream->getPosition())
{
    usesFloatingPointData = bits == 32;

    const auto bytesPerFrame = (juce::uint64) channels * (juce::uint64) bits / 8;
    const auto announcedBytes = announcedLength.has_value() ? (juce::uint64) *announcedLength * bytesPerFrame : 0;
    // An announced length counts only where the header cannot be corrected later: 48000 stereo
    // 24-bit frames give 48000 * 6 = 288000 bytes. A length too large for 32 bits is written as
    // unknown.
    const auto sizeIsKnown = announcedLength.has_value() && ! canSeekBack && announcedBytes <= largestRiffData;

    writeHeader (sizeIsKnown ? announcedBytes : (juce::uint64) unknownDataSize, false);
}

WavFileWriter::~WavFileWriter()
{
    // Has to happen here, because the base class deletes the stream in its own destructor.
    finish();
}

// isRF64 changes the values written but not the number of bytes, which finish relies on when it
// overwrites the first header.
void WavFileWriter::writeHeader (juce::uint64 dataBytes, bool isRF64)
{
    const auto bytesPerFrame = numChannels * bitsPerSample / 8;
    const auto formatBytes = usesFloatingPointData ? floatFormatBytes : pcmFormatBytes;
    const auto factBytes = usesFloatingPointData ? 8 + factChunkBytes : 0;
    const auto padding = dataBytes & 1;
    // Leaves out the 8 bytes of the RIFF name and size themselves. One mono 24-bit frame gives 4 +
    // 36 + 24 + 8 + 3 + 1 = 76: the pad byte counts here but not in the data chunk's size.
    const auto riffBytes = 4 + (8 + ds64ChunkBytes) + (8 + formatBytes) + factBytes + 8 + dataBytes + padding;
    const auto frames = dataBytes / juce::jmax (1u, bytesPerFrame);

    output->writeInt (chunkName (isRF64 ? "RF64" : "RIFF"));
    output->writeInt (isRF64 ? -1 : (int) (juce::uint32) riffBytes);
    output->writeInt (chunkName ("WAVE"));

    // Room for the 64-bit sizes: padding in a plain file, "ds64" in RF64.
    output->writeInt (chunkName (isRF64 ? "ds64" : "JUNK"));
    output->writeInt (ds64ChunkBytes);
    output->writeInt64 (isRF64 ? (juce::int64) riffBytes : 0);
    output->writeInt64 (isRF64 ? (juce::int64) dataBytes : 0);
    output->writeInt64 (isRF64 ? (juce::int64) frames : 0);
    output->writeInt (0);

    output->writeInt (chunkName ("fmt "));
    output->writeInt (formatBytes);
    output->writeShort ((short) (usesFloatingPointData ? WavEncoding::ieeeFloat : WavEncoding::pcm));
    output->writeShort ((short) numChannels);
    output->writeInt ((int) sampleRate);
    output->writeInt ((int) (bytesPerFrame * (unsigned int) sampleRate));
    output->writeShort ((short) bytesPerFrame);
    output->writeShort ((short) bitsPerSample);

    if (usesFloatingPointData)
    {
        output->writeShort (0);   // no extension
        output->writeInt (chunkName ("fact"));
        output->writeInt (factChunkBytes);
        output->writeInt (isRF64 ? -1 : (int) (juce::uint32) frames);
    }

    output->writeInt (chunkName ("data"));
    output->writeInt (isRF64 ? -1 : (int) (juce::uint32) dataBytes);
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
        // For 32 bits the int pointers carry float bits, as usesFloatingPointData announces; going
        // from Int32 to Int32 interleaves them without changing their values.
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
    if (finished || output == nullptr)
        return ! failed;

    // Set before the work, so the destructor's call after an explicit finish adds no second pad
    // byte.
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

        // Returns behind the samples, so the stream does not stay positioned after the header.
        output->setPosition (end);
    }

    output->flush();
    return ! failed;
}
