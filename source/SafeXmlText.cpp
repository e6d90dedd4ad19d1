/*
 * Decides whether XML text may go to a parser by scanning its bytes once, without building a tree.
 * After the UTF-8 check, the scan jumps from one '<' to the next, and helpers carry it past
 * comments, CDATA, tags and instructions so that markup characters inside them are not counted. A
 * running depth bounds the nesting of elements.
 */
#include "SafeXmlText.h"
#include "WellFormedUtf8.h"

#include <cstring>

namespace SafeXmlText
{
    namespace
    {
        bool startsWith (const char* text, size_t position, size_t numBytes, const char* prefix) noexcept
        {
            // Subtracting cannot wrap, because the scan calls this only with a position below
            // numBytes.
            const auto length = std::strlen (prefix);
            return numBytes - position >= length && std::memcmp (text + position, prefix, length) == 0;
        }

        // The position just past the first `terminator` at or after `from`, or the end.
        size_t skipPast (const char* text, size_t from, size_t numBytes, const char* terminator) noexcept
        {
            const auto length = std::strlen (terminator);

            for (auto i = from; i + length <= numBytes; ++i)
                if (std::memcmp (text + i, terminator, length) == 0)
                    return i + length;

            // An unterminated construct consumes the rest, which ends the caller's loop.
            return numBytes;
        }

        // From just after a tag's name to just past its '>', over quoted attribute values; tells
        // whether the tag closes itself ("/>").
        size_t skipTag (const char* text, size_t from, size_t numBytes, bool& closesItself) noexcept
        {
            char quote = 0;

            for (auto i = from; i < numBytes; ++i)
            {
                const auto c = text[i];

                // Inside quotes only the same quote character ends the value, so the '>' in
                // a="x>y" does not end the tag.
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    closesItself = i > from && text[i - 1] == '/';
                    return i + 1;
                }
            }

            closesItself = false;
            return numBytes;
        }
    }

    bool isSafeToParse (const char* text, size_t numBytes) noexcept
    {
        if (! WellFormedUtf8::check (text, numBytes))
            return false;

        auto depth = 0;

        for (size_t i = 0; i < numBytes;)
        {
            if (text[i] != '<')
            {
                ++i;
            }
            else if (startsWith (text, i, numBytes, "<!--"))
            {
                // The search starts after the four opening bytes, so "<!-->" does not count as a
                // closed comment.
                i = skipPast (text, i + 4, numBytes, "-->");
            }
            else if (startsWith (text, i, numBytes, "<![CDATA["))
            {
                i = skipPast (text, i + 9, numBytes, "]]>");
            }
            else if (startsWith (text, i, numBytes, "<!"))
            {
                // Comments and CDATA also begin with "<!", so they must be tested before this
                // branch.
                return false;   // a document type, whose entities the reader would expand
            }
            else if (startsWith (text, i, numBytes, "<?"))
            {
                if (depth > 0)
                    return false;

                i = skipPast (text, i + 2, numBytes, "?>");
            }
            else if (startsWith (text, i, numBytes, "</"))
            {
                // Held at zero, so stray closing tags cannot earn extra nesting for later
                // elements.
                depth = depth > 0 ? depth - 1 : 0;
                i = skipPast (text, i + 2, numBytes, ">");
            }
            else
            {
                // Counted before the tag's end is known, so even a self-closing element one level
                // beyond the maximum is refused.
                if (++depth > maximumDepth)
                    return false;

                auto closesItself = false;
                i = skipTag (text, i + 1, numBytes, closesItself);

                if (closesItself)
                    --depth;
            }
        }

        // Unbalanced or unfinished tags also get here; well-formedness is not judged.
        return true;
    }
}
