#pragma once

#include <cstddef>

// JUCE's XML reader descends one level of recursion per nested element, so a small hostile
// document (a preset, a session, a planted file) nested a hundred thousand deep overflows the
// stack. Text from outside is measured with this before it is parsed.
namespace XmlNesting
{
    // A limit far above the few levels of the documents this plug-in writes.
    inline constexpr int maximumDepth = 64;

    // Whether no element of the text lies deeper than maximumDepth. Comments, CDATA sections,
    // processing instructions, the document type and quoted attribute values are skipped as the
    // reader skips them, so nothing in them can hide a level.
    bool isWithinLimit (const char* text, size_t numBytes) noexcept;
}
