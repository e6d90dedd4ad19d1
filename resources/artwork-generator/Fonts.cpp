/*
 * Loads the two DejaVu Sans faces from a fixed system folder and turns text into paths.
 * Fonts::load has to succeed before the faces are used, since nothing else here sets them.
 * textOutline then lays out text at a reference size and scales the outline to the size wanted.
 */
#include "Fonts.h"

namespace
{
    // Debian's fonts-dejavu-core package.
    const char* const fontFolder = "/usr/share/fonts/truetype/dejavu";
    const char* const regularFontFile = "DejaVuSans.ttf";
    const char* const boldFontFile = "DejaVuSans-Bold.ttf";

    juce::Result loadFace (const char* fileName, juce::Typeface::Ptr& face)
    {
        const auto file = juce::File (fontFolder).getChildFile (fileName);
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.getSize() == 0)
            return juce::Result::fail ("cannot read the font " + file.getFullPathName()
                                       + " (install the Debian package fonts-dejavu-core)");

        // The typeface is made from the file's bytes, so the font need not be installed under its
        // name.
        face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (face == nullptr)
            return juce::Result::fail ("cannot use " + file.getFullPathName() + " as a font");

        return juce::Result::ok();
    }
}

juce::Result Fonts::load (Fonts& fonts)
{
    // If the regular face fails, the bold one is not tried and stays unset.
    if (auto result = loadFace (regularFontFile, fonts.regularFace); result.failed())
        return result;

    return loadFace (boldFontFile, fonts.boldFace);
}

juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre,
                        float capHeight, float extraKerning)
{
    // Replaces the height of the font passed in, which therefore has no influence on the result.
    constexpr float referenceHeight = 100.0f;
    auto reference = font.withHeight (referenceHeight);
    reference.setExtraKerningFactor (extraKerning);

    juce::GlyphArrangement capital;
    capital.addLineOfText (reference, "H", 0.0f, 0.0f);
    const auto capBounds = capital.getBoundingBox (0, 1, true);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (reference, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);

    // Centre on the capital letters' band, so that every word sits at the same height.
    const auto scale = capHeight / capBounds.getHeight();
    // Horizontally the text's own outline is centred, side bearings left out. It is moved to the
    // origin before scaling, so that scaling cannot shift its centre.
    const auto bounds = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -capBounds.getCentreY())
                             .scaled (scale)
                             .translated (centre));
    return path;
}
