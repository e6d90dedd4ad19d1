/*
 * Hands out the embedded PNGs as pointer and size pairs and turns such a pair into an image. Most
 * have a fixed symbol, while the tube frames are found by a name built at run time; an empty
 * resource passes through load as a null image.
 */
#include "Artwork.h"
#include "VelorinaBinaryData.h"

namespace Artwork
{
    namespace
    {
        Resource resource (const char* data, int size) { return { data, size }; }
    }

    Resource panel() { return resource (VelorinaBinaryData::panel_png, VelorinaBinaryData::panel_pngSize); }
    Resource logo() { return resource (VelorinaBinaryData::logo_png, VelorinaBinaryData::logo_pngSize); }
    Resource on() { return resource (VelorinaBinaryData::on_png, VelorinaBinaryData::on_pngSize); }
    Resource off() { return resource (VelorinaBinaryData::off_png, VelorinaBinaryData::off_pngSize); }
    Resource hexagon() { return resource (VelorinaBinaryData::hexagon_png, VelorinaBinaryData::hexagon_pngSize); }
    Resource info() { return resource (VelorinaBinaryData::info_png, VelorinaBinaryData::info_pngSize); }
    Resource x4() { return resource (VelorinaBinaryData::x4_png, VelorinaBinaryData::x4_pngSize); }
    Resource x8() { return resource (VelorinaBinaryData::x8_png, VelorinaBinaryData::x8_pngSize); }
    Resource x16() { return resource (VelorinaBinaryData::x16_png, VelorinaBinaryData::x16_pngSize); }
    Resource knobStrip() { return resource (VelorinaBinaryData::knob_strip_png, VelorinaBinaryData::knob_strip_pngSize); }
    Resource ledStrip() { return resource (VelorinaBinaryData::led_strip_png, VelorinaBinaryData::led_strip_pngSize); }

    // Looks the frame up by its generated name, padded to two digits: index 3 asks for
    // "tube_03_png". Renaming the image files would therefore break this at run time, not at
    // compile time.
    Resource tubeFrame (int index)
    {
        if (! juce::isPositiveAndBelow (index, numTubeFrames))
            return {};

        const auto name = "tube_" + juce::String (index).paddedLeft ('0', 2) + "_png";
        int size = 0;
        const auto* data = VelorinaBinaryData::getNamedResource (name.toRawUTF8(), size);
        return { data, size };
    }

    // Goes through JUCE's image cache, so repeated loads of one resource can share a decoded image
    // instead of decoding the PNG again.
    juce::Image load (Resource resource)
    {
        if (resource.data == nullptr)
            return {};

        return juce::ImageCache::getFromMemory (resource.data, resource.size);
    }
}
