#pragma once

#include <cstddef>

// JUCE's XML reader trusts its input. On text from outside (a stored state or preset, the
// window-size file in the shared temporary folder) it can be made to read past the end of the text
// (malformed UTF-8), to overflow the stack (one level of recursion per nested element, or an
// entity of a document type that contains itself) and to loop for ever (an instruction followed by
// text inside an element, also after a tag it gave up on). So only documents in the plain form
// this plug-in writes are handed to it; anything else is refused whole.
namespace SafeXmlText
{
    // A limit far above the few levels of the documents this plug-in writes.
    inline constexpr int maximumDepth = 64;

    // Whether the text is well-formed UTF-8 and, up to its first NUL and apart from an optional
    // byte-order mark, XML declaration and white space, exactly one element of this form: a name;
    // attributes with quoted values; either "/>" or content of text and such elements followed by
    // the matching closing tag; no deeper than maximumDepth. Text and values may use the five
    // predefined entities and character references; there is no comment, document type, CDATA
    // section or instruction.
    bool isSafeToParse (const char* text, size_t numBytes) noexcept;
}
