#pragma once

#include <juce_core/juce_core.h>

// The sample encodings a WAV file's "fmt " chunk may name. The renderer reads PCM and float; for
// anything else (µ-law, A-law, ADPCM ...) it says what the file holds instead of calling it damaged.
namespace WavEncoding
{
    inline constexpr int pcm = 1, ieeeFloat = 3, extensible = 0xfffe;

    // An extensible header names its encoding by a GUID whose first two bytes are the tag: the
    // chunk's body must reach that far.
    inline constexpr size_t extensibleSubFormatOffset = 24;
    inline constexpr size_t smallestExtensibleFormat = extensibleSubFormatOffset + 2;

    // The encoding's format tag; for an extensible header, the tag its sub-format stands for.
    // `fmtChunk` holds the chunk's body, as many bytes as there are (at least 2).
    int findFormatTag (const void* fmtChunk, size_t size);

    // "µ-law", "A-law", "IMA ADPCM" ... or "format 0x0055" for a tag without a name here.
    juce::String describe (int formatTag);

    // What is accepted, for a message about any other encoding.
    juce::String acceptedEncodings();
}
