/*
 * Accepts a block of bytes only if it is valid UTF-8 and holds one element tree in a small subset
 * of XML; it builds no tree of its own. A single cursor moves forward through the buffer, each
 * read method consuming its construct or returning false, which its callers pass straight up.
 * Elements and their content recurse into each other under a depth limit. The window size file and
 * the stored plug-in state both go through this check before JUCE parses them.
 */
#include "SafeXmlText.h"
#include "WellFormedUtf8.h"

#include <cstring>
#include <initializer_list>

namespace SafeXmlText
{
    namespace
    {
        // A recursive-descent check of the plain form; every failure returns false at once.
        class PlainXmlReader
        {
        public:
            PlainXmlReader (const char* textToRead, size_t numBytes) noexcept
                : text (textToRead), end (textToRead + numBytes) {}

            // Order matters: an optional byte order mark, an optional declaration, then exactly
            // one root element. Only white space may follow the root, so a second root or trailing
            // text fails the final comparison with end.
            bool readDocument() noexcept
            {
                skip ("\xef\xbb\xbf");

                if (skip ("<?xml") && ! readDeclaration())
                    return false;

                skipSpace();

                if (! readElement (1))
                    return false;

                skipSpace();
                return text == end;
            }

        private:
            // ASCII only: a tag or attribute name with an accented letter is refused, although
            // such bytes may appear in text and attribute values.
            static bool isNameChar (char c) noexcept
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '_' || c == '-' || c == ':' || c == '.';
            }

            static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

            bool startsWith (const char* prefix) const noexcept
            {
                const auto length = std::strlen (prefix);
                // The remaining length is compared first, so memcmp never reads past the end of
                // the buffer.
                return (size_t) (end - text) >= length && std::memcmp (text, prefix, length) == 0;
            }

            // Moves the cursor only on a match, which lets callers try alternatives one after
            // another from the same position.
            bool skip (const char* prefix) noexcept
            {
                if (! startsWith (prefix))
                    return false;

                text += std::strlen (prefix);
                return true;
            }

            // The rest of the XML declaration, up to "?>", with no markup inside.
            bool readDeclaration() noexcept
            {
                for (; text < end && *text != '<'; ++text)
                    if (skip ("?>"))
                        return true;

                return false;
            }

            void skipSpace() noexcept
            {
                while (text < end && isSpace (*text))
                    ++text;
            }

            // Hands back a pointer into the buffer and a length, without copying or terminating
            // the name; an empty name is a failure.
            bool readName (const char*& nameStart, size_t& nameLength) noexcept
            {
                nameStart = text;

                while (text < end && isNameChar (*text))
                    ++text;

                nameLength = (size_t) (text - nameStart);
                return nameLength > 0;
            }

            // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#N;" or "&#xN;".
            bool readReference() noexcept
            {
                for (auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
                    if (skip (entity))
                        return true;

                if (! skip ("&#"))
                    return false;

                const auto hex = skip ("x");
                const auto* digitsStart = text;

                while (text < end && ((*text >= '0' && *text <= '9') || (hex && ((*text >= 'a' && *text <= 'f') || (*text >= 'A' && *text <= 'F')))))
                    ++text;

                // Needs one to eight digits and the semicolon: "&#x41;" passes, "&#;" and
                // "&#123456789;" do not. Leading zeros count towards the eight, and the number's
                // value is not examined.
                return text > digitsStart && text - digitsStart <= 8 && skip (";");
            }

            // Characters up to (not including) the given stop character; '<' and NUL never.
            bool readCharacters (char stop) noexcept
            {
                // Running out of input also ends the loop with true, so callers must check for the
                // stop character themselves: readAttribute by skipping the closing quote,
                // readContent by comparing with end.
                while (text < end && *text != stop)
                {
                    if (*text == '<' || *text == '\0')
                        return false;

                    if (*text == '&')
                    {
                        if (! readReference())
                            return false;
                    }
                    else
                    {
                        ++text;
                    }
                }

                return true;
            }

            bool readAttribute() noexcept
            {
                const char* name;
                size_t nameLength;

                if (! readName (name, nameLength))
                    return false;

                skipSpace();

                if (! skip ("="))
                    return false;

                skipSpace();

                if (text == end || (*text != '"' && *text != '\''))
                    return false;

                // The value ends at the same kind of quote that opened it, so the other kind may
                // appear inside.
                const auto quote = *text++;
                return readCharacters (quote) && skip (quote == '"' ? "\"" : "'");
            }

            bool readElement (int depth) noexcept
            {
                // The root has depth 1 and each nested element one more. An element at
                // maximumDepth is still read and one below it is refused, which bounds the
                // recursion and so the stack that a document can use.
                if (depth > maximumDepth || ! skip ("<"))
                    return false;

                const char* name;
                size_t nameLength;

                // A name must follow "<" directly, so comments, CDATA sections, processing
                // instructions and DOCTYPE declarations all fail here. Without a DOCTYPE no
                // document can define entities of its own.
                if (! readName (name, nameLength))
                    return false;

                for (;;)
                {
                    const auto* beforeSpace = text;
                    skipSpace();

                    if (skip ("/>"))
                        return true;

                    if (skip (">"))
                        break;

                    // An unmoved cursor means no white space came before the attribute: <a b="1"
                    // c="2"> passes, <a b="1"c="2"> does not.
                    if (text == beforeSpace || ! readAttribute())
                        return false;
                }

                if (! readContent (depth) || ! skip ("</"))
                    return false;

                const char* closingName;
                size_t closingNameLength;

                // Lengths are compared before the bytes, so "ab" does not close "abc" and memcmp
                // stays within both names.
                if (! readName (closingName, closingNameLength) || closingNameLength != nameLength
                    || std::memcmp (closingName, name, nameLength) != 0)
                    return false;

                skipSpace();
                return skip (">");
            }

            // Text and elements, up to the closing tag.
            bool readContent (int depth) noexcept
            {
                for (;;)
                {
                    // Reaching the end here means the enclosing element was never closed.
                    // Otherwise the cursor stands on a "<", which begins either the closing tag,
                    // left for readElement to consume, or a child.
                    if (! readCharacters ('<') || text == end)
                        return false;

                    if (startsWith ("</"))
                        return true;

                    if (! readElement (depth + 1))
                        return false;
                }
            }

            const char* text;
            const char* const end;
        };
    }

    bool isSafeToParse (const char* text, size_t numBytes) noexcept
    {
        if (text == nullptr || numBytes == 0)
            return false;

        // JUCE's string of the text ends at its first NUL, as the stored state's terminator does.
        const auto* firstNul = static_cast<const char*> (std::memchr (text, 0, numBytes));
        const auto textBytes = firstNul != nullptr ? (size_t) (firstNul - text) : numBytes;

        // The encoding check covers all the bytes, including those after the first NUL, while the
        // XML check stops at that NUL. A text that begins with NUL therefore leaves nothing to
        // read and is refused for want of a root.
        return WellFormedUtf8::check (text, numBytes) && PlainXmlReader (text, textBytes).readDocument();
    }
}
