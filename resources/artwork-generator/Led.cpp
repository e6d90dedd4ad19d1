/*
 * Paints a round lamp once per colour into a vertical filmstrip, and separately the metal ring and
 * dark well it sits in. strip() calls frame() for each entry of the colour table and stacks the
 * results in table order. drawBezel scales the lamp's diameter by the same frame size, so the well
 * matches a strip frame drawn at controlSize.
 */
#include "Led.h"
#include "Canvas.h"

namespace Led
{
    namespace
    {
        // Lamp centre colours, green through yellow to red.
        const juce::Colour lampColours[] {
            // Position in this table is the frame number, and its length sets the strip's height;
            // changing either changes what a frame index shows.
            juce::Colour (103, 193, 62), juce::Colour (133, 193, 62), juce::Colour (163, 190, 62), juce::Colour (193, 186, 62),
            juce::Colour (193, 152, 62), juce::Colour (193, 120, 62), juce::Colour (193, 91, 62), juce::Colour (193, 62, 62)
        };

        juce::Path disc (juce::Point<float> centre, float radius)
        {
            juce::Path p;
            p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
            return p;
        }

        juce::Image frame (juce::Colour lamp)
        {
            const auto centre = juce::Point<float> (frameSize * 0.5f, frameSize * 0.5f);
            const auto outer = lampDiameter * 0.5f;
            // Leaves 2.5 pixels of the dark housing showing as a rim around a lens of radius 13.5.
            const auto lens = outer - 2.5f;

            auto image = Canvas::create (frameSize, frameSize);
            juce::Graphics g (image);

            Canvas::drawSoftShadow (g, disc (centre, outer), juce::Colours::black.withAlpha (0.55f), 4.0f, { 0.0f, 2.0f });

            g.setGradientFill (juce::ColourGradient (juce::Colour (90, 90, 92), centre.x, centre.y - outer,
                                                     juce::Colour (18, 18, 20), centre.x, centre.y + outer, false));
            g.fillPath (disc (centre, outer));

            // The lens: its own colour flat in the middle, deeper towards the rim.
            juce::ColourGradient body (lamp, centre.x, centre.y, Canvas::scaled (lamp, 0.55f), centre.x, centre.y + lens, true);
            // Repeating the lamp colour at 0.3 keeps the inner 4 pixels or so flat before the fade
            // to the rim begins.
            body.addColour (0.3, lamp);
            g.setGradientFill (body);
            g.fillPath (disc (centre, lens));

            // A reflection of the room at the upper left, clear of the centre.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.75f), centre.x - 5.0f, centre.y - 7.0f,
                                                     juce::Colours::white.withAlpha (0.0f), centre.x - 5.0f, centre.y - 2.5f, false));
            g.fillEllipse (centre.x - 9.5f, centre.y - 10.5f, 9.0f, 6.0f);

            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (centre.x - lens, centre.y - lens, lens * 2.0f, lens * 2.0f, 0.8f);
            return image;
        }
    }

    juce::Image strip()
    {
        const auto frames = (int) std::size (lampColours);
        // Eight colours at 64 pixels make a strip 64 wide and 512 high.
        auto image = Canvas::create (frameSize, frameSize * frames);
        juce::Graphics g (image);
        for (int index = 0; index < frames; ++index)
            g.drawImageAt (frame (lampColours[index]), 0, index * frameSize);
        return image;
    }

    void drawBezel (juce::Graphics& g, juce::Point<float> centre, float controlSize)
    {
        const auto scale = controlSize / (float) frameSize;
        const auto lampRadius = lampDiameter * 0.5f * scale;
        // The ring's width does not scale: a control of 64 gives a lamp radius of 16 and a bezel
        // of 21, a control of 32 gives 8 and 13.
        const auto bezel = lampRadius + 5.0f;

        Canvas::drawSoftShadow (g, disc (centre, bezel), juce::Colours::black.withAlpha (0.45f), 3.0f, { 0.0f, 2.0f });
        g.setGradientFill (juce::ColourGradient (juce::Colour (236, 238, 236), centre.x, centre.y - bezel,
                                                 juce::Colour (110, 114, 112), centre.x, centre.y + bezel, false));
        g.fillPath (disc (centre, bezel));
        // This gradient runs opposite to the outer ring's, dark above and light below, so the
        // inner step looks sunken.
        g.setGradientFill (juce::ColourGradient (juce::Colour (70, 72, 72), centre.x, centre.y - lampRadius,
                                                 juce::Colour (200, 204, 202), centre.x, centre.y + lampRadius, false));
        g.fillPath (disc (centre, lampRadius + 1.8f));
        g.setColour (juce::Colour (24, 26, 26));
        g.fillPath (disc (centre, lampRadius));
    }
}
