// velorina-artwork: draws all of the plug-in's pictures and the Standalone's desktop icons and writes
// them as PNG files into the folders given on the command line. The same program always writes the
// same bytes.

#include "Fonts.h"
#include "Glyphs.h"
#include "Icon.h"
#include "Knob.h"
#include "Led.h"
#include "Panel.h"
#include "PngWriter.h"
#include "Tube.h"

#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
    // The star buttons' hexagon is square, 200 by 200 pixels; the same number goes to the drawing
    // and to the writer, which must agree on it.
    constexpr int hexagonSize = 200;
    const juce::Colour offOnColour (207, 217, 218);

    juce::Result writeAll (const juce::File& folder, const Fonts& fonts)
    {
        // Each entry pairs a file name with a function that draws the picture, so nothing is drawn
        // until the loop below reaches it. The lambdas hold fonts by reference, which is fine
        // because the list dies before this function returns.
        std::vector<std::pair<juce::String, std::function<juce::Image()>>> images {
            { "panel.png", [&] { return Panel::draw (fonts); } },
            { "logo.png", [&] { return Glyphs::logo (fonts); } },
            { "off.png", [&] { return Glyphs::word (fonts, "OFF", offOnColour); } },
            { "on.png", [&] { return Glyphs::word (fonts, "ON", offOnColour); } },
            { "info.png", [] { return Glyphs::information(); } },
            { "x4.png", [&] { return Glyphs::word (fonts, "X4", juce::Colours::white); } },
            { "x8.png", [&] { return Glyphs::word (fonts, "X8", juce::Colours::white); } },
            { "x16.png", [&] { return Glyphs::word (fonts, "X16", juce::Colours::white); } },
            { "knob_strip.png", [] { return Knob::strip(); } },
            { "led_strip.png", [] { return Led::strip(); } },
        };
        // The index is captured by value, since the lambda runs after this loop has ended. Padding
        // to two digits gives tube_00.png, tube_01.png and so on, which keeps the names in frame
        // order when sorted.
        for (int index = 0; index < Tube::frameCount; ++index)
            images.emplace_back ("tube_" + juce::String (index).paddedLeft ('0', 2) + ".png", [index] { return Tube::frame (index); });

        for (const auto& [name, draw] : images)
        {
            // The first failure ends the run; pictures written before it stay in the folder.
            if (auto result = PngWriter::write (draw(), folder.getChildFile (name)); result.failed())
                return result;
            std::cout << "wrote " << folder.getChildFile (name).getFullPathName() << std::endl;
        }

        // The hexagon takes its own path because it is a plain array of 16-bit values, which a
        // juce::Image with its 8 bits per channel cannot hold.
        const auto hexagonFile = folder.getChildFile ("hexagon.png");
        if (auto result = PngWriter::write16BitRgba (hexagonSize, hexagonSize, Glyphs::hexagon (hexagonSize), hexagonFile); result.failed())
            return result;
        std::cout << "wrote " << hexagonFile.getFullPathName() << std::endl;
        return juce::Result::ok();
    }

    juce::Result writeIcons (const juce::File& folder)
    {
        for (auto size : Icon::sizes)
        {
            const auto file = folder.getChildFile ("velorina-" + juce::String (size) + ".png");
            if (auto result = PngWriter::write (Icon::draw (size), file); result.failed())
                return result;
            std::cout << "wrote " << file.getFullPathName() << std::endl;
        }
        return juce::Result::ok();
    }

    juce::File existingFolder (const char* argument, const char* example)
    {
        // A relative argument is resolved against the working directory, while an absolute one is
        // taken as it is. The folder is returned even when it does not exist, so the caller has to
        // test it again.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argument));
        if (! folder.isDirectory())
            std::cerr << "velorina-artwork: " << folder.getFullPathName()
                      << " is not an existing folder; give the folder the pictures go into, e.g. " << example << "\n";
        return folder;
    }
}

int main (int argc, char* argv[])
{
    // argc counts the program's name too, so 3 means two folders. Wrong usage exits with 2, later
    // failures with 1.
    if (argc != 3)
    {
        std::cerr << "usage: velorina-artwork <images folder> <icons folder>\n"
                     "Draws the plug-in's 27 PNG images into the first folder (normally resources/images)\n"
                     "and the Standalone's desktop icons into the second (normally resources/icons),\n"
                     "replacing the files of the same names.\n";
        return 2;
    }

    // Declared before the fonts, so that JUCE is shut down only after they have been released.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Both folders are looked up before either is tested, so one run reports both mistakes.
    const auto images = existingFolder (argv[1], "resources/images");
    const auto icons = existingFolder (argv[2], "resources/icons");
    if (! images.isDirectory() || ! icons.isDirectory())
        return 1;

    Fonts fonts;
    // Each step runs only if the one before it succeeded, so result keeps the first failure's
    // message.
    auto result = Fonts::load (fonts);
    if (result.wasOk())
        result = writeAll (images, fonts);
    if (result.wasOk())
        result = writeIcons (icons);

    if (result.failed())
    {
        std::cerr << "velorina-artwork: " << result.getErrorMessage() << "\n";
        return 1;
    }
    return 0;
}
