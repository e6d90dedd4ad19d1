/*
 * Finds the sample encoding of a WAV file from its "fmt " chunk and words the messages about
 * encodings that are not accepted. findUnsupportedEncoding walks a file's chunks up to the format
 * chunk, lets findFormatTag resolve the tag, and returns that tag only when it is neither PCM nor
 * float; describe then turns such a tag into text. An empty result covers a readable encoding as
 * well as a file that could not be parsed, so it does not show that the file is valid.
 */
#include "WavEncoding.h"

#include <cstring>

namespace WavEncoding
{
    namespace
    {
        struct NamedEncoding
        {
            int formatTag;
            const char* name;
        };

        constexpr NamedEncoding namedEncodings[] {
            { 0x0002, "Microsoft ADPCM" },
            { 0x0006, "A-law" },
            { 0x0007, "\xc2\xb5-law" },
            { 0x0011, "IMA ADPCM" },
            { 0x0031, "GSM 6.10" },
            { 0x0055, "MPEG layer 3" },
        };

        // An extensible header names its encoding by a GUID whose first two bytes are the tag.
        constexpr size_t extensibleSubFormatOffset = 24;

        bool isReadable (int formatTag) { return formatTag == pcm || formatTag == ieeeFloat; }
    }

    // Needs at least 2 readable bytes, since the tag is read before `size` is looked at. An
    // extensible chunk of fewer than 26 bytes keeps the extensible tag itself, which isReadable
    // does not accept.
    int findFormatTag (const void* fmtChunk, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (fmtChunk);
        const auto tag = (int) juce::ByteOrder::littleEndianShort (bytes);

        if (tag == extensible && size >= extensibleSubFormatOffset + 2)
            return (int) juce::ByteOrder::littleEndianShort (bytes + extensibleSubFormatOffset);

        return tag;
    }

    juce::String describe (int formatTag)
    {
        for (const auto& encoding : namedEncodings)
            if (encoding.formatTag == formatTag)
                return juce::String::fromUTF8 (encoding.name);

        // Tags outside the table are shown in hex with at least four digits: 0x92 gives "format
        // 0x0092".
        return "format 0x" + juce::String::toHexString (formatTag).paddedLeft ('0', 4);
    }

    juce::String acceptedEncodings()
    {
        return "accepted WAV samples are 8, 16, 24 or 32-bit PCM and 32-bit float";
    }

    juce::String conversionHint (const juce::String& inputName)
    {
        return "convert it to PCM first, e.g. sox \"" + inputName + "\" -e signed-integer -b 24 converted.wav";
    }

    std::optional<int> findUnsupportedEncoding (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        char riff[4], wave[4];

        if (! stream.openedOk() || stream.read (riff, 4) != 4)
            return std::nullopt;

        stream.readInt();

        if (stream.read (wave, 4) != 4 || std::memcmp (wave, "WAVE", 4) != 0
            || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0))
            return std::nullopt;

        for (;;)
        {
            char id[4];

            if (stream.read (id, 4) != 4)
                return std::nullopt;

            // Going through uint32 keeps sizes from 0x80000000 up positive; sign-extended, they
            // would turn the skip below into a backward seek.
            const auto size = (juce::int64) (juce::uint32) stream.readInt();

            if (std::memcmp (id, "fmt ", 4) == 0)
            {
                juce::uint8 body[extensibleSubFormatOffset + 2] {};
                const auto got = stream.read (body, (int) juce::jmin ((juce::int64) sizeof (body), size));

                if (got < 2)
                    return std::nullopt;

                const auto tag = findFormatTag (body, (size_t) got);
                return isReadable (tag) ? std::nullopt : std::optional<int> (tag);
            }

            // An odd-sized chunk is followed by a pad byte, so a size of 5 skips 6 bytes.
            if (stream.isExhausted() || ! stream.setPosition (stream.getPosition() + size + (size & 1)))
                return std::nullopt;
        }
    }
}
