/*
 * Walks the chunks of a WAV or RF64 input in one forward pass and stops at the first byte of the
 * samples, which the base class then decodes. The constructor drives this: the format chunk sets
 * channels, rate and sample layout, RF64's size chunk supplies 64-bit sizes, and other chunks are
 * skipped. The data chunk ends the walk and turns the sizes gathered so far into a claimed length,
 * or lets the samples run on until a trailing chunk. Nothing can be read twice, so the format and
 * the 64-bit sizes must come before the data.
 */
#include "WavStreamReader.h"
#include "WavEncoding.h"

#include <algorithm>

namespace
{
    // Data sizes that stand for "not known" in the headers of streams.
    constexpr juce::uint32 unknownSizes[] { 0, 0xffffffff, 0x7ffff000 };
    // The list above holds this value too, so an RF64 data chunk that carries it counts as of
    // unknown length when no 64-bit size was read before it.
    constexpr juce::uint32 sizeInDs64 = 0xffffffff;

    // What the chunks before the samples are skipped to find.
    constexpr const char* audioData = "its audio data (\"data\" chunk)";

    // The chunks that writers put after the samples: text and tags, cue points and loops, padding.
    constexpr const char* chunksAfterData[] { "LIST", "id3 ", "ID3 ", "cue ", "smpl", "inst", "bext", "iXML", "_PMX",
                                              "JUNK", "junk", "PAD ", "fact", "acid", "cart", "DISP", "afsp", "axml", "umid" };

    constexpr int smallestFormatChunk = 16;
    constexpr int largestFormatChunkRead = 40;   // the extensible format, with its sub-format
    constexpr int ds64Bytes = 28;

    bool isUnknownSize (juce::uint32 size)
    {
        return std::find (std::begin (unknownSizes), std::end (unknownSizes), size) != std::end (unknownSizes);
    }
}

WavStreamReader::WavStreamReader (std::unique_ptr<SequentialInput> sourceToUse, const InputName& inputName)
    : PcmStreamReader (std::move (sourceToUse), "WAV file", inputName)
{
    char header[fileHeaderBytes];
    source.read (header, fileHeaderBytes);   // the opener has seen "RIFF" or "RF64", then "WAVE"
    const auto isRF64 = std::memcmp (header, "RF64", 4) == 0;
    const auto riffSize = juce::ByteOrder::littleEndianInt (header + 4);

    // The stored size leaves out the 8 bytes of tag and size in front of it: 36 gives an end at
    // byte 44. An unknown size leaves riffEnd empty unless a "ds64" chunk sets it later.
    if (! isUnknownSize (riffSize))
        riffEnd = 8 + (juce::int64) riffSize;

    for (;;)
    {
        const auto chunk = readChunkHeader (false);

        // The input ran out before the samples. The failure leaves by an exception, so chunk holds
        // a value from here on.
        if (! chunk.has_value())
            name.fail ("ends after " + juce::String (source.getPosition()) + " bytes, before " + juce::String (audioData)
                       + "; it is cut short or damaged");

        if (chunk->is ("data"))
        {
            // Returning straight after this leaves the source at the samples; looking for another
            // chunk would consume audio.
            readDataStart (*chunk, isRF64);
            return;
        }

        if (chunk->is ("fmt "))
            readFormat (*chunk);
        else if (isRF64 && chunk->is ("ds64"))
            readDataSizes (*chunk);
        else
            skipRestOf (*chunk, 0, audioData);
    }
}

void WavStreamReader::readDataStart (const Chunk& chunk, bool isRF64)
{
    // Has to come before the division by the frame size below, which means nothing until
    // readFormat has set the layout.
    if (! formatRead)
        name.fail ("has its audio data before its format (the \"fmt \" chunk comes after the \"data\" chunk, "
                   "or not at all), so it cannot be read in order; the file is damaged or was written out of order");

    // The 64-bit size replaces the chunk's own only where that holds the 0xffffffff marker. A
    // plain WAV with 0xffffffff, 0 or 0x7ffff000 gets no size here, and one with 1000 gets 1000.
    const auto size = isRF64 && chunk.size == sizeInDs64 && rf64DataSize.has_value()
        ? std::optional<juce::uint64> (*rf64DataSize)
        : isUnknownSize (chunk.size) ? std::nullopt
                                     : std::optional<juce::uint64> (chunk.size);

    // The division rounds down to whole frames: 1003 bytes in 4-byte frames claim 250 samples.
    if (size.has_value())
        setClaimedLength ((juce::int64) (*size / (juce::uint64) getBytesPerFrame()));
    else
        endSamplesAtChunks (chunksAfterData, std::size (chunksAfterData), riffEnd, false);
}

void WavStreamReader::readFormat (const Chunk& chunk)
{
    if (chunk.size < (juce::uint32) smallestFormatChunk)
        name.fail ("has a format chunk (\"fmt \") of " + juce::String (chunk.size) + " bytes, too short to describe its samples "
                                                                                     "(it needs "
                   + juce::String (smallestFormatChunk) + "); the file is damaged");

    juce::uint8 body[largestFormatChunkRead] {};
    // At most 40 bytes are kept: an 18-byte chunk is read whole, while the last 20 bytes of a
    // 60-byte one are left for skipRestOf.
    const auto toRead = (int) juce::jmin ((juce::uint32) largestFormatChunkRead, chunk.size);
    const auto got = source.read (body, toRead);

    if (got < toRead)
        name.fail ("ends inside its format chunk (\"fmt \"); it is cut short or damaged");

    const auto channels = (int) juce::ByteOrder::littleEndianShort (body + 2);
    const auto blockAlign = (int) juce::ByteOrder::littleEndianShort (body + 12);
    const auto bits = (int) juce::ByteOrder::littleEndianShort (body + 14);
    numChannels = (unsigned int) channels;
    sampleRate = (double) juce::ByteOrder::littleEndianInt (body + 4);

    // For so short a chunk findFormatTag would hand back the extensible tag itself, and
    // checkEncoding would report an unsupported encoding instead of damage.
    if (juce::ByteOrder::littleEndianShort (body) == WavEncoding::extensible && (size_t) got < WavEncoding::smallestExtensibleFormat)
        name.fail ("has an extensible format chunk (\"fmt \") of " + juce::String (chunk.size)
                   + " bytes, which ends before the sub-format that names its samples' encoding; the file is damaged");

    // Needs numChannels set above, and must precede checkEncoding, which divides by the channel
    // count.
    checkChannelCount();
    checkEncoding (WavEncoding::findFormatTag (body, (size_t) got), bits, blockAlign);
    formatRead = true;
    skipRestOf (chunk, got, audioData);
}

// Returns only once a layout is set; samples that cannot be read leave through one of the failures
// before that.
void WavStreamReader::checkEncoding (int tag, int bits, int blockAlign)
{
    const auto channels = (int) numChannels;
    const auto isFloat = tag == WavEncoding::ieeeFloat;
    const auto hint = name.conversionHint ("wav", "-e signed-integer -b 24");

    if (isFloat && bits != 32 && bits != 64)
        name.fail ("holds " + juce::String (bits) + "-bit float samples, which are not supported; " + WavEncoding::acceptedEncodings());

    if (tag == WavEncoding::pcm && (bits < 1 || bits > largestPcmBits))
        name.fail ("holds " + juce::String (bits) + "-bit PCM samples, which no WAV can hold; " + WavEncoding::acceptedEncodings()
                   + "; the file is damaged");

    if (tag != WavEncoding::pcm && ! isFloat)
        name.fail ("holds WAV audio of " + WavEncoding::describe (tag) + " samples, which are not supported; "
                   + WavEncoding::acceptedEncodings() + "; " + hint);

    SampleLayout samples;
    samples.bits = bits;
    // Rounds up to whole bytes: 12 bits take 2 bytes, 20 bits take 3.
    samples.containerBytes = (bits + 7) / 8;
    samples.isFloat = isFloat;
    samples.unsignedBytes = true;

    // The block align is the size of a frame (0 leaves it to the samples): no smaller than its
    // samples, and where it is larger, either each sample sits left-justified in a wider slot
    // (24 bits in 4 bytes) or padding follows the samples (a pad channel).
    const auto sampleBytes = channels * samples.containerBytes;

    // clang-format off
    if (blockAlign != 0 && blockAlign < sampleBytes)
        name.fail ("holds " + juce::String (bits) + "-bit " + (isFloat ? "float" : "PCM") + " samples in frames of "
                   + juce::String (blockAlign) + " bytes (its block align), fewer than " + juce::String (channels)
                   + (channels == 1 ? " channel" : " channels") + " of " + juce::String (samples.containerBytes)
                   + "-byte samples take: packed samples are not supported, or the file is damaged; " + WavEncoding::acceptedEncodings());
    // clang-format on

    if (blockAlign > sampleBytes && ! isFloat && blockAlign % samples.containerBytes != 0
        && blockAlign % channels == 0 && blockAlign / channels <= 4)
        samples.containerBytes = blockAlign / channels;
    else
        samples.frameBytes = blockAlign;

    // Stereo 24-bit samples take 6 bytes. A block align of 8 is no multiple of 3 but gives 4 bytes
    // per channel, so the container grows to 4; a block align of 9 is a multiple of 3, so the
    // samples stay at 3 bytes and the frame becomes 9, with 3 bytes of padding.
    setLayout (samples, channels);
}

void WavStreamReader::readDataSizes (const Chunk& chunk)
{
    char sizes[ds64Bytes] {};
    const auto got = source.read (sizes, (int) juce::jmin ((juce::uint32) ds64Bytes, chunk.size));

    // The file's size comes first and the data's size second, 8 bytes each, so a chunk that stops
    // early still gives the sizes it holds in full.
    if (got >= 8)
        riffEnd = 8 + (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes);

    if (got >= 16)
        rf64DataSize = (juce::uint64) juce::ByteOrder::littleEndianInt64 (sizes + 8);

    skipRestOf (chunk, got, audioData);
}
