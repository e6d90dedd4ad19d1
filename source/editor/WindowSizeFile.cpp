/*
 * Keeps a window size as a small XML document and reads it back. Writing builds the text in
 * memory, puts it in a temporary file and swaps that for the target. Reading loads the whole file,
 * screens the bytes with SafeXmlText before parsing them and picks out the numbers. A failed read
 * leaves the caller's width and height as they were, so they must hold usable values beforehand.
 */
#include "WindowSizeFile.h"
#include "state/SafeXmlText.h"

#include <cstdio>

namespace WindowSizeFile
{
    namespace
    {
        constexpr const char* fileName = "velorinaConfig.xml";
        constexpr const char* rootTag = "velorinaConfig";
        constexpr const char* widthName = "width";
        constexpr const char* heightName = "height";

        bool isCSpace (juce::juce_wchar c)
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        }
    }

    juce::File location()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (fileName);
    }

    int parseLeadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (isCSpace (*p))
            ++p;

        const auto negative = (*p == '-');

        if (*p == '-' || *p == '+')
            ++p;

        juce::int64 magnitude = 0;

        // Clamping at each digit keeps the product far inside 64 bits however long the text is:
        // "99999999" reaches 9999999, then stops at 16777216 and stays there. Text without digits
        // gives 0.
        for (; *p >= '0' && *p <= '9'; ++p)
            magnitude = juce::jmin ((juce::int64) maxReadableValue, magnitude * 10 + (*p - '0'));

        return (int) (negative ? -magnitude : magnitude);
    }

    void read (const juce::File& file, float& width, float& height)
    {
        juce::MemoryBlock contents;

        if (! file.loadFileAsData (contents)
            || ! SafeXmlText::isSafeToParse (static_cast<const char*> (contents.getData()), contents.getSize()))
            return;

        const auto root = juce::parseXML (juce::String::createStringFromData (contents.getData(), (int) contents.getSize()));

        if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
            return;

        for (auto* child : root->getChildIterator())
        {
            // The name only selects the target; the number comes from the child's first attribute.
            // Later children overwrite earlier ones, and no range is applied to the result.
            if (child->hasAttribute (widthName))
                width = (float) parseLeadingInteger (child->getAttributeValue (0));

            if (child->hasAttribute (heightName))
                height = (float) parseLeadingInteger (child->getAttributeValue (0));
        }
    }

    // Gives each child a single attribute, so the first attribute that read takes is the right
    // one: <width width="600"/>.
    juce::String toText (int width, int height)
    {
        juce::XmlElement root (rootTag);
        root.createNewChildElement (widthName)->setAttribute (widthName, width);
        root.createNewChildElement (heightName)->setAttribute (heightName, height);
        return root.toString();
    }

    bool write (const juce::File& file, int width, int height)
    {
        if (file.getParentDirectory().createDirectory().failed())
            return false;

        // Renamed over the old file in one step: another instance opening its editor meanwhile
        // reads the old size or the new one, never an empty, partial or missing file. Where a
        // rename cannot replace a file, the framework's delete-and-move is the fallback.
        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

        if (! temporary.getFile().appendText (toText (width, height)))
            return false;

        return std::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0
            || temporary.overwriteTargetFileWithTemporary();
    }
}
