#pragma once

#include <cstddef>

// JUCE's strings assume well-formed UTF-8: stepping over a malformed sequence can run past the end of
// the text. Bytes from outside (a stored state, a file, the command line) are checked with this
// before they become a juce::String.
namespace WellFormedUtf8
{
    // Whether every sequence is complete: a lead byte followed by as many continuation bytes as it
    // announces. NUL bytes count as ordinary characters.
    inline bool check (const void* data, size_t numBytes) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*> (data);

        for (size_t i = 0; i < numBytes;)
        {
            const auto lead = bytes[i++];
            size_t continuations = 0;

            if (lead < 0x80)
                continuations = 0;
            else if (lead < 0xc2)
                return false;   // a stray continuation byte, or an overlong lead
            else if (lead < 0xe0)
                continuations = 1;
            else if (lead < 0xf0)
                continuations = 2;
            else if (lead < 0xf5)
                continuations = 3;
            else
                return false;

            if (continuations > numBytes - i)
                return false;

            for (size_t end = i + continuations; i < end; ++i)
                if ((bytes[i] & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }
}
