/*
 * Converts between std::string and the interfaces' character buffers, bounding reads by a length
 * so that a missing terminator is tolerated.
 */
#pragma once

#include <pluginterfaces/vst/vsttypes.h>

#include <cstring>
#include <string>

namespace vst3check
{
    // The interfaces carry UTF-16 text; everything this check compares or prints is ASCII.
    inline std::string toAscii (const Steinberg::Vst::TChar* text, size_t maximumLength = 128)
    {
        std::string result;

        // Works per UTF-16 unit, so a surrogate pair yields two question marks.
        for (size_t i = 0; i < maximumLength && text[i] != 0; ++i)
            result += text[i] < 128 ? static_cast<char> (text[i]) : '?';

        return result;
    }

    inline void copyToUtf16 (const std::string& text, Steinberg::Vst::TChar* destination, size_t capacity)
    {
        size_t i = 0;

        // Leaves room for the terminator: with capacity 4, "hello" is stored as "hel" plus zero.
        // The unsigned char cast stops negative chars from sign-extending.
        for (; i + 1 < capacity && i < text.size(); ++i)
            destination[i] = static_cast<Steinberg::Vst::TChar> (static_cast<unsigned char> (text[i]));

        destination[i] = 0;
    }

    inline std::string fixedString (const char* text, size_t capacity)
    {
        // A completely filled field may have no terminator; strnlen then returns capacity.
        return std::string (text, strnlen (text, capacity));
    }
}
