/*
 * Renders a round metal knob at evenly spaced rotations into one vertical filmstrip, and paints
 * the fixed surround that goes beneath it. For every frame strip() fills a small image pixel by
 * pixel with drawCap and capPixel, strokes the pointer over it and copies it into place. Rotation
 * reaches the knurling and the pointer but not the lighting, so highlights hold still while the
 * knob turns. drawBed derives its sizes from the same frame constants, so the surround fits the
 * cap at whatever control size it is given.
 */
#include "Knob.h"
#include "Canvas.h"

namespace Knob
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;
        constexpr int knurlRidges = 48;

        // A one-pixel antialiasing ramp: at radius 38.5 a distance of 38 gives 1, 38.5 gives 0.5
        // and 39 gives 0.
        float coverage (float distance, float radius) { return juce::jlimit (0.0f, 1.0f, radius - distance + 0.5f); }

        float smoothNoise (float x)
        {
            // Rings of brushing: a sum of incommensurate ripples, the same in every frame.
            return 0.5f * std::sin (x * 1.7f) + 0.3f * std::sin (x * 4.3f + 1.3f) + 0.2f * std::sin (x * 9.1f + 0.4f);
        }

        juce::Colour capPixel (float dx, float dy, float rotation)
        {
            const auto outer = capDiameterInFrame * 0.5f;
            // With a cap of 77 the outer radius is 38.5 and the face ends at 33, leaving a knurled
            // ring 5.5 wide.
            const auto skirt = outer - 5.5f;
            const auto distance = std::hypot (dx, dy);
            const auto angle = std::atan2 (dy, dx);

            if (distance > skirt + 0.5f)
            {
                // Knurled skirt: ridges that turn with the cap, lit from the top left.
                const auto ridge = 0.5f + 0.5f * std::cos ((angle - rotation) * (float) knurlRidges);
                // Image y grows downwards, so the top left lies at -135 degrees, where this cosine
                // peaks.
                const auto light = 0.5f + 0.5f * std::cos (angle + pi * 0.75f);
                const auto level = 70.0f + 60.0f * light + 35.0f * ridge;
                const auto edgeShade = juce::jlimit (0.0f, 1.0f, (outer - distance) / 1.5f);
                const auto v = level * (0.55f + 0.45f * edgeShade);
                return juce::Colour::fromFloatRGBA (v / 255.0f, v / 255.0f, (v + 4.0f) / 255.0f, 1.0f);
            }

            // Brushed face: concentric grain, two broad reflections that stay where the light is.
            const auto reflection = std::pow (0.5f + 0.5f * std::cos (2.0f * (angle + pi * 0.25f)), 3.0f);
            const auto grain = smoothNoise (distance * 3.1f) * 6.0f;
            const auto falloff = distance / skirt;
            // The doubled angle in the reflection gives two peaks half a turn apart, at the upper
            // right and the lower left.
            auto v = 168.0f + 62.0f * reflection + grain - 18.0f * falloff * falloff;

            // A thin chamfer between face and skirt catches the light at the top.
            const auto chamfer = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (distance - skirt) / 1.2f);
            // -dy over distance runs from 1 at the top to -1 at the bottom, so the same term
            // lights the upper chamfer and shades the lower one.
            v += chamfer * 45.0f * (-dy / juce::jmax (distance, 1.0f));

            v = juce::jlimit (0.0f, 255.0f, v);
            return juce::Colour::fromFloatRGBA (v / 255.0f, v / 255.0f, juce::jmin (1.0f, (v + 5.0f) / 255.0f), 1.0f);
        }

        void drawCap (juce::Image& frame, float rotation)
        {
            const auto centre = frameSize * 0.5f;
            const auto outer = capDiameterInFrame * 0.5f;
            const juce::Image::BitmapData data (frame, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < frameSize; ++y)
            {
                for (int x = 0; x < frameSize; ++x)
                {
                    // Measured from pixel centres: columns 0 and 89 give -44.5 and 44.5, so the
                    // cap sits symmetrically in its frame.
                    const auto dx = (float) x + 0.5f - centre, dy = (float) y + 0.5f - centre;
                    const auto alpha = coverage (std::hypot (dx, dy), outer);
                    data.setPixelColour (x, y, alpha > 0.0f ? capPixel (dx, dy, rotation).withAlpha (alpha) : juce::Colours::transparentBlack);
                }
            }
        }

        void drawPointer (juce::Graphics& g, float rotation)
        {
            // The rounded end adds 2.25 to the outer radius, reaching 33.25, still just within the
            // face's boundary at 33.5.
            constexpr float innerRadius = 11.0f, outerRadius = 31.0f, thickness = 4.5f;
            const auto centre = juce::Point<float> (frameSize * 0.5f, frameSize * 0.5f);
            // Zero points straight up and positive angles turn clockwise, since y grows downwards.
            const auto direction = juce::Point<float> (std::sin (rotation), -std::cos (rotation));

            juce::Path pointer;
            pointer.startNewSubPath (centre + direction * innerRadius);
            pointer.lineTo (centre + direction * outerRadius);
            g.setColour (juce::Colours::black);
            g.strokePath (pointer, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    juce::Image strip()
    {
        auto image = Canvas::create (frameSize, frameSize * stripFrames);
        juce::Graphics g (image);

        for (int index = 0; index < stripFrames; ++index)
        {
            // Dividing by stripFrames - 1 puts the first frame at -140 degrees and the last at
            // +140, in steps of about 2.83; it needs at least two frames.
            const auto degrees = -travelDegrees + 2.0f * travelDegrees * (float) index / (float) (stripFrames - 1);
            const auto rotation = juce::degreesToRadians (degrees);

            auto frame = Canvas::create (frameSize, frameSize);
            drawCap (frame, rotation);
            {
                // This context is destroyed before the frame is copied, so the pointer is finished
                // by then.
                juce::Graphics fg (frame);
                drawPointer (fg, rotation);
            }
            g.drawImageAt (frame, 0, index * frameSize);
        }
        return image;
    }

    void drawBed (juce::Graphics& g, juce::Point<float> centre, float controlSize, const BedStyle& style)
    {
        const auto scale = controlSize / (float) frameSize;
        const auto capRadius = capDiameterInFrame * 0.5f * scale;
        const auto disc = [centre] (float radius) {
            juce::Path p;
            p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
            return p;
        };

        // A recessed collar the cap sits in, and the cap's shadow falling into it.
        const auto collar = capRadius + 3.5f * scale;
        g.setGradientFill (juce::ColourGradient (style.surround.darker (0.55f), centre.x, centre.y - collar,
                                                 style.surround.brighter (0.25f), centre.x, centre.y + collar, false));
        g.fillPath (disc (collar));
        Canvas::drawSoftShadow (g, disc (capRadius), juce::Colours::black.withAlpha (0.6f), 5.0f * scale, { 0.0f, 2.5f * scale });

        // The scale: a tick every 28 degrees, a short one between, and the arc they stand on.
        const auto arcRadius = capRadius + 7.0f * scale;
        const auto range = juce::degreesToRadians (travelDegrees);
        if (style.drawArc)
        {
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, -range, range, true);
            g.setColour (style.scale);
            g.strokePath (arc, juce::PathStrokeType (1.4f * scale * 0.75f + 0.6f));
        }

        constexpr int majorTicks = 11;
        // Eleven long ticks have ten gaps with a short tick in each, so 21 in all; even indices
        // are long and tick 10 points straight up.
        for (int tick = 0; tick < (majorTicks - 1) * 2 + 1; ++tick)
        {
            const auto major = tick % 2 == 0;
            const auto angle = -range + 2.0f * range * (float) tick / (float) ((majorTicks - 1) * 2);
            const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
            const auto length = (major ? 7.0f : 3.8f) * scale;
            const auto start = style.drawArc ? arcRadius : arcRadius - 1.5f * scale;

            juce::Path line;
            line.startNewSubPath (centre + direction * start);
            line.lineTo (centre + direction * (start + length));
            g.setColour (style.scale);
            // The floor of 1 keeps the ticks from thinning out on small knobs; it applies while
            // scale is below about 1.43.
            g.strokePath (line, juce::PathStrokeType ((major ? 1.5f : 1.0f) * juce::jmax (1.0f, scale * 0.7f)));
        }
    }
}
