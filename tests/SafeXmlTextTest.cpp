/*
 * Feeds a table of XML texts to the check that runs ahead of JUCE's XML reader and compares each
 * verdict with the expected one. Long or deeply nested texts are built with repeated(), and
 * isSafe() hands over the bytes with their length.
 */
#include "SafeXmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string repeated (const std::string& text, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    }

    bool isSafe (const std::string& text)
    {
        return SafeXmlText::isSafeToParse (text.data(), text.size());
    }
}

// What the plug-in writes must pass; each way found to crash or hang JUCE's reader must not.
TEST (SafeXmlText, RefusesWhatWouldCrashOrHangTheReader)
{
    const auto limit = SafeXmlText::maximumDepth;

    struct Case { const char* what; std::string text; bool safe; };

    // Depth is what counts, not the number of elements: 41000 siblings pass. In the two rows with
    // hidden closes the real depth is 60 + 10 = 70, while counting the closes inside the comment
    // or CDATA would give 60 at most; they tell the two apart only while maximumDepth is from 60
    // to 69. Brackets inside quoted values must neither open nor close anything.
    const Case cases[] {
        { "a stored state",              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Foo><PARAM id=\"saturation\" value=\"1\"/><PARAM id=\"color\" value=\"1\"/></Foo>", true },
        { "comments and CDATA",          "<!-- a <b> --><Foo><![CDATA[ <a> ]]><!-- </Foo> --></Foo>", true },
        { "non-ASCII text",              "<Foo name=\"caf\xc3\xa9\"/>", true },
        { "a cut multi-byte sequence",   "<Foo>\xf0", false },
        { "a stray continuation byte",   "<Foo>\x80</Foo>", false },
        { "a document type",             "<!DOCTYPE Foo [<!ENTITY a \"<b>&a;</b>\">]><Foo>&a;</Foo>", false },
        { "an instruction in content",   "<Foo><?x?>text</Foo>", false },
        { "deepest allowed",             repeated ("<a>", limit) + repeated ("</a>", limit), true },
        { "one level too deep",          repeated ("<a>", limit + 1), false },
        { "a hundred thousand deep",     repeated ("<a>", 100000), false },
        { "many siblings",               "<Foo>" + repeated ("<PARAM id=\"x\"/>", 40000) + repeated ("<b></b>", 1000) + "</Foo>", true },
        { "closes hidden in a comment",  repeated ("<a>", 60) + "<!-- " + repeated ("</a>", 60) + " -->" + repeated ("<a>", 10), false },
        { "closes hidden in CDATA",      repeated ("<a>", 60) + "<![CDATA[" + repeated ("</a>", 60) + "]]>" + repeated ("<a>", 10), false },
        { "self-closing in a value",     repeated ("<a x=\"/>\" y='>'>", limit + 1), false },
        { "open tags in a value",        "<a x=\"" + repeated ("<a>", 100) + "\"/>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (isSafe (c.text), c.safe);
    }
}
