/*
 * Reads an AIFF or AIFF-C header in order and leaves the source at the first sample. The
 * constructor walks the chunks: the format chunk fixes the sample layout and frame count, the
 * sound data chunk ends the walk, and others are skipped. The format must come first, since the
 * layout is needed to turn the sound data's bytes into frames. The lengths found are handed to the
 * base class; every failure is reported through the input's name.
 */
#include "AiffStreamReader.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Sound data sizes that stand for "not known" in the headers of streams.
    constexpr juce::uint32 unknownSizes[] { 0, 0xffffffff, 0x7f000008 };

    // What the chunks before the samples are skipped to find.
    constexpr const char* soundData = "its sound data (\"SSND\" chunk)";

    // Channels (2 bytes), frame count (4), bits per sample (2) and sample rate (10); AIFF-C adds a
    // type of 4 bytes.
    constexpr int aiffFormatBytes = 18;
    constexpr int aiffCFormatBytes = 22;      // with the compression type
    constexpr int soundDataHeaderBytes = 8;   // offset and block size

    // One encoding that can be read. For float types floatBits is also the only sample width
    // accepted; PCM types take their width from the format chunk. Types are compared with case,
    // hence the two spellings of each float type.
    struct Compression
    {
        const char* type;
        bool bigEndian;
        int floatBits;   // 0 for PCM
    };

    constexpr Compression readableCompressions[] {
        { "NONE", true, 0 },
        { "twos", true, 0 },
        { "sowt", false, 0 },
        { "fl32", true, 32 },
        { "FL32", true, 32 },
        { "fl64", true, 64 },
        { "FL64", true, 64 },
    };

    constexpr const char* acceptedEncodings = "accepted AIFF samples are 8, 16, 24 or 32-bit PCM (also fewer bits in as many bytes; "
                                              "AIFF-C types NONE, twos and sowt) and 32 or 64-bit float (fl32, fl64)";

    // The chunks that writers put after the sound data: text, markers, instrument and tags.
    constexpr const char* chunksAfterSoundData[] { "COMT", "MARK", "INST", "MIDI", "AESD", "APPL", "NAME", "AUTH",
                                                   "(c) ", "ANNO", "ID3 ", "id3 ", "CHAN", "FLLR" };

    // The sample rate, an 80-bit IEEE extended number: sign and exponent, then a 64-bit mantissa
    // with its integer bit.
    double readExtended (const juce::uint8* bytes)
    {
        const auto signAndExponent = juce::ByteOrder::bigEndianShort (bytes);
        const auto mantissa = juce::ByteOrder::bigEndianInt64 (bytes + 2);
        constexpr int exponentBias = 16383, mantissaBits = 63;
        // The mantissa is an integer here, so the exponent drops by 63 more. For 44100 Hz the
        // exponent field is 16398 and the mantissa 44100 x 2^48: 16398 - 16383 - 63 = -48, which
        // scales it back to 44100.
        const auto value = std::ldexp ((double) mantissa, (int) (signAndExponent & 0x7fff) - exponentBias - mantissaBits);
        return (signAndExponent & 0x8000) != 0 ? -value : value;
    }
}

AiffStreamReader::AiffStreamReader (std::unique_ptr<SequentialInput> sourceToUse, const InputName& inputName)
    : PcmStreamReader (std::move (sourceToUse), "AIFF file", inputName)
{
    char header[fileHeaderBytes];
    source.read (header, fileHeaderBytes);   // the opener has seen "FORM", then "AIFF" or "AIFC"
    const auto isAiffC = std::memcmp (header + 8, "AIFC", 4) == 0;
    const auto formSize = juce::ByteOrder::bigEndianInt (header + 4);

    // The size in the header leaves out the first 8 bytes, so a size of 1000 means the chunks end
    // at byte 1008. An unknown size leaves formEnd empty.
    if (std::find (std::begin (unknownSizes), std::end (unknownSizes), formSize) == std::end (unknownSizes))
        formEnd = 8 + (juce::int64) formSize;

    // Left only through the sound data, the end of the input or a failure.
    for (;;)
    {
        const auto chunk = readChunkHeader (true);

        // Out of chunks: a format that announces 0 frames makes a valid empty input, one that
        // announces more lacks its sound data, and no format at all means the input stopped too
        // early.
        if (! chunk.has_value())
        {
            // A file of no frames needs no sound data.
            if (formatRead && formatFrames == 0)
            {
                setClaimedLength (0);
                return;
            }

            if (formatRead)
                name.fail ("holds no sound data: its format (\"COMM\" chunk) announces " + juce::String (formatFrames)
                           + " frames, but no \"SSND\" chunk follows; the file is damaged or cut short");

            name.fail ("ends after " + juce::String (source.getPosition()) + " bytes, before " + juce::String (soundData)
                       + "; it is cut short or damaged");
        }

        if (chunk->is ("SSND"))
        {
            readSoundDataStart (*chunk);
            return;
        }

        if (chunk->is ("COMM"))
            readFormat (*chunk, isAiffC);
        else
            skipRestOf (*chunk, 0, soundData);
    }
}

// Reads the format chunk, checks that its type and width go together, and sets the layout that
// readSoundDataStart depends on.
void AiffStreamReader::readFormat (const Chunk& chunk, bool isAiffC)
{
    const auto needed = isAiffC ? aiffCFormatBytes : aiffFormatBytes;

    if (chunk.size < (juce::uint32) needed)
        name.fail ("has a format chunk (\"COMM\") of " + juce::String (chunk.size) + " bytes, too short to describe its samples "
                                                                                     "(it needs "
                   + juce::String (needed) + "); the file is damaged");

    juce::uint8 body[aiffCFormatBytes] {};

    if (source.read (body, needed) < needed)
        name.fail ("ends inside its format chunk (\"COMM\"); it is cut short or damaged");

    numChannels = juce::ByteOrder::bigEndianShort (body);
    formatFrames = juce::ByteOrder::bigEndianInt (body + 2);
    const auto bits = (int) juce::ByteOrder::bigEndianShort (body + 6);
    sampleRate = readExtended (body + 8);

    // Plain AIFF has no type field, so it is treated as NONE, which is big-endian PCM.
    const auto type = isAiffC ? juce::String ((const char*) body + aiffFormatBytes, 4) : juce::String ("NONE");
    const auto* compression = std::find_if (std::begin (readableCompressions), std::end (readableCompressions),
                                            [&type] (const Compression& c) { return type == c.type; });

    if (compression == std::end (readableCompressions))
        name.fail ("holds AIFF-C audio of type \"" + type + "\", which is not supported; " + acceptedEncodings);

    // A float type must have exactly its own width, so fl32 with 64 bits is refused; PCM may have
    // any width from 1 bit to the largest.
    if (compression->floatBits != 0 ? bits != compression->floatBits : (bits < 1 || bits > largestPcmBits))
        name.fail ("holds " + juce::String (bits) + "-bit samples of type \"" + type + "\", which no AIFF file can hold; "
                   + acceptedEncodings + "; the file is damaged");

    SampleLayout samples;
    samples.bits = bits;
    // Rounded up to whole bytes: 12 bits take 2 bytes and 20 bits take 3.
    samples.containerBytes = (bits + 7) / 8;
    samples.isFloat = compression->floatBits != 0;
    samples.bigEndian = compression->bigEndian;
    setLayout (samples, (int) numChannels);
    formatRead = true;
    // The chunk may be longer than the fields read, as in AIFF-C, where the name of the
    // compression follows its type.
    skipRestOf (chunk, needed, soundData);
}

void AiffStreamReader::readSoundDataStart (const Chunk& chunk)
{
    // clang-format off
    if (! formatRead)
        name.fail ("has its sound data (\"SSND\" chunk) before its format (\"COMM\" chunk), so it cannot be read in order; "
                   + name.conversionHint ("aiff", "-e signed-integer -b 24", true));
    // clang-format on

    juce::uint8 header[soundDataHeaderBytes];

    if (source.read (header, soundDataHeaderBytes) < soundDataHeaderBytes)
        name.fail ("ends inside its sound data's header (\"SSND\" chunk); it is cut short or damaged");

    // The samples start after `offset` bytes of padding.
    const auto offset = juce::ByteOrder::bigEndianInt (header);

    // The offset is usually 0, and then the source stays where it is.
    if (! source.setPosition (source.getPosition() + offset))
        name.fail ("ends before its first sample; it is cut short or damaged");

    const auto sizeKnown = std::find (std::begin (unknownSizes), std::end (unknownSizes), chunk.size) == std::end (unknownSizes);

    if (! sizeKnown)
    {
        // With no size to go by, the frame count is not used as a claim either; the end must be
        // found from the chunks that follow or from the end of the input.
        endSamplesAtChunks (chunksAfterSoundData, std::size (chunksAfterSoundData), formEnd, true);
        return;
    }

    // The format's frame count is the claim; the sound data may hold fewer.
    const auto dataBytes = juce::jmax ((juce::int64) 0, (juce::int64) chunk.size - soundDataHeaderBytes - (juce::int64) offset);
    setClaimedLength ((juce::int64) formatFrames);
    setAvailableLength (dataBytes / getBytesPerFrame());
}
