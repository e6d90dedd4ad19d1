/*
 * Feeds hand-built XML texts to XmlNesting::isWithinLimit and checks which ones it accepts. The
 * texts sit around the limit or hide tags where a simple count would go wrong.
 */
#include "XmlNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Zero or negative counts give an empty string.
    std::string repeated (const std::string& text, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    }
}

// The depth must be an upper bound of what JUCE's reader descends: nothing a comment, a CDATA
// section, the document type or an attribute value holds may lower it.
TEST (XmlNesting, MeasuresTheDepthTheReaderWouldDescend)
{
    const auto limit = XmlNesting::maximumDepth;

    struct Case { const char* what; std::string text; bool withinLimit; };

    // Most refused texts never close their tags, since depth alone must decide. In the comment and
    // CDATA rows the true depth is 60 + 10 = 70, whereas counting the hidden closes would never
    // get past 60. The sibling row has over 40000 elements but a depth of only 2, so counting
    // elements instead of depth would fail it.
    const Case cases[] {
        { "a stored state",              "<?xml version=\"1.0\"?><Foo><PARAM id=\"saturation\" value=\"1\"/><PARAM id=\"color\" value=\"1\"/></Foo>", true },
        { "deepest allowed",             repeated ("<a>", limit) + repeated ("</a>", limit), true },
        { "one level too deep",          repeated ("<a>", limit + 1), false },
        { "a hundred thousand deep",     repeated ("<a>", 100000), false },
        { "many siblings",               "<Foo>" + repeated ("<PARAM id=\"x\"/>", 40000) + repeated ("<b></b>", 1000) + "</Foo>", true },
        { "closes hidden in a comment",  repeated ("<a>", 60) + "<!-- " + repeated ("</a>", 60) + " -->" + repeated ("<a>", 10), false },
        { "closes hidden in CDATA",      repeated ("<a>", 60) + "<![CDATA[" + repeated ("</a>", 60) + "]]>" + repeated ("<a>", 10), false },
        { "closes hidden in a doctype",  "<!DOCTYPE a [ <!ENTITY e \"" + repeated ("</a>", 60) + "\"> ]>" + repeated ("<a>", limit + 1), false },
        { "self-closing in a value",     repeated ("<a x=\"/>\" y='>'>", limit + 1), false },
        { "open tags in a value",        "<a x=\"" + repeated ("<a>", 100) + "\"/>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (XmlNesting::isWithinLimit (c.text.data(), c.text.size()), c.withinLimit);
    }
}
