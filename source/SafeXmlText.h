#pragma once

#include <cstddef>

// JUCE's XML reader trusts its input. On text from outside (a stored state or preset, the
// window-size file in the shared temporary folder) it can be made to read past the end of the
// text (malformed UTF-8), to overflow the stack (one level of recursion per nested element, or an
// entity of the document type that contains itself) or to loop for ever (a processing instruction
// followed by text inside an element). Such text is refused before it is parsed.
namespace SafeXmlText
{
    // A limit far above the few levels of the documents this plug-in writes.
    inline constexpr int maximumDepth = 64;

    // Whether the text is well-formed UTF-8, has no document type, no processing instruction inside
    // an element and no element deeper than maximumDepth. Comments, CDATA sections and quoted
    // attribute values are skipped as the reader skips them, so nothing in them can hide a level.
    bool isSafeToParse (const char* text, size_t numBytes) noexcept;
}
