/*
 * Feeds texts to the check that stands before the XML parser and compares its verdict with the
 * expected one. The rows pair accepted forms with near variants that must be refused, and also
 * probe the limits of depth and length. Only the verdict is tested; nothing is parsed here.
 */
#include "state/SafeXmlText.h"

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

    // The size is passed along, so bytes behind an embedded null still reach the check.
    bool isSafe (const std::string& text)
    {
        return SafeXmlText::isSafeToParse (text.data(), text.size());
    }
}

// What the plug-in writes must pass; each way found to crash or hang JUCE's reader, and anything
// else outside the plain form, must not.
TEST (SafeXmlText, AcceptsOnlyThePlainFormThePlugInWrites)
{
    // The limit is read from the class, so the rows at the limit and one above it follow when it
    // changes.
    const auto limit = SafeXmlText::maximumDepth;

    struct Case
    {
        const char* what;
        std::string text;
        bool safe;
    };

    // The terminator row gives its length because a plain literal would stop at the null: 6 bytes
    // of the element, the null, 9 of garbage and the literal's own terminator make 17. The row of
    // 40000 siblings shows that depth is limited, not the number of elements.
    const Case cases[] {
        // clang-format off
        { "a stored state",              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Foo><PARAM id=\"saturation\" value=\"1\"/><PARAM id='color' value=\"1\"/></Foo>", true },
        { "a window-size file",          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<velorinaConfig>\r\n  <width width=\"600\"/>\r\n</velorinaConfig >\r\n", true },
        { "text, entities, non-ASCII",   "\xef\xbb\xbf<Foo name=\"caf\xc3\xa9 &amp; &#60;\">a &lt; b &#x3C; c</Foo>", true },
        // clang-format on
        { "the terminator ends the text", std::string ("<Foo/>\0<<garbage", 17), true },
        { "nothing", "", false },
        { "a cut multi-byte sequence", "<Foo>\xf0", false },
        { "a stray continuation byte", "<Foo>\x80</Foo>", false },
        { "a document type", "<!DOCTYPE Foo [<!ENTITY a \"<b>&a;</b>\">]><Foo>&a;</Foo>", false },
        { "an instruction in content", "<Foo><?x?>text</Foo>", false },
        { "after an abandoned tag", "<Foo><a* x=\"1\"<?xml?>/>text</Foo>", false },
        { "a comment", "<Foo><!-- <?xml?> --></Foo>", false },
        { "a CDATA section", "<Foo><![CDATA[ x ]]></Foo>", false },
        { "an unknown entity", "<Foo>&nbsp;</Foo>", false },
        { "markup in a value", "<Foo a=\"<b>\"/>", false },
        { "an unquoted value", "<Foo a=1/>", false },
        { "a mismatched closing tag", "<Foo><a></b></Foo>", false },
        { "unclosed", "<Foo><a/>", false },
        { "a second root", "<Foo/><Foo/>", false },
        { "deepest allowed", repeated ("<a>", limit) + repeated ("</a>", limit), true },
        { "one level too deep", repeated ("<a>", limit + 1) + repeated ("</a>", limit + 1), false },
        { "a hundred thousand deep", repeated ("<a>", 100000), false },
        { "many siblings", "<Foo>" + repeated ("<PARAM id=\"x\"/>", 40000) + "</Foo>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (isSafe (c.text), c.safe);
    }
}
