/*
 * Reads the format tag out of a WAV format chunk and puts tags into words for error messages,
 * keeping no state of its own.
 */
#include "WavEncoding.h"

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
    }

    int findFormatTag (const void* fmtChunk, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (fmtChunk);
        const auto tag = (int) juce::ByteOrder::littleEndianShort (bytes);

        // Without the size test a shorter chunk would be read past its end; under 26 bytes the
        // extensible tag itself comes back.
        if (tag == extensible && size >= smallestExtensibleFormat)
            return (int) juce::ByteOrder::littleEndianShort (bytes + extensibleSubFormatOffset);

        return tag;
    }

    juce::String describe (int formatTag)
    {
        for (const auto& encoding : namedEncodings)
            if (encoding.formatTag == formatTag)
                return juce::String::fromUTF8 (encoding.name);

        // The padding gives four digits, so a tag of 0x22, which the table does not list, reads
        // "format 0x0022".
        return "format 0x" + juce::String::toHexString (formatTag).paddedLeft ('0', 4);
    }

    juce::String acceptedEncodings()
    {
        return "accepted WAV samples are 8, 16, 24 or 32-bit PCM (also fewer bits in as many bytes) and 32 or 64-bit float";
    }
}
