/*
 * Draws one frame of the tube as layers of flat shapes and gradients, and searches for the
 * brightness that frame should have. glowFor turns the index into a Glow holding the colour, the
 * tint of the glass and a target mean red. frame then varies the Glow's strength and renders again
 * and again until meanRed of the picture meets the target. The drawing functions share one set of
 * fixed pixel positions and paint over each other, so their order in render decides what covers
 * what.
 */
#include "Tube.h"
#include "Canvas.h"

namespace Tube
{
    namespace
    {
        // glowFor fills the first three fields by position and leaves strength at its default
        // until frame sets it, so a new field in front of them would shift the values.
        struct Glow
        {
            juce::Colour plate;   // the hot plates' colour
            float glassRed;       // how much the glass itself has turned red
            float meanRed;        // the whole frame's mean red channel, which sets how far the light spreads
            // Scales the haze, the halo round the slots and the shading of the plates; rods, micas
            // and getter take only the plate colour.
            float strength = 1.0f;
        };

        // Warm orange at rest, cooling to a dim soft red at frame 6, then red and ever brighter.
        Glow glowFor (int index)
        {
            const juce::Colour rest (255, 153, 56), dimmest (241, 68, 63);
            const juce::Colour hotRed (246, 60, 48), hottest (255, 34, 20);
            constexpr float restRed = 108.0f, dimmestRed = 80.0f, hotRedMean = 96.0f, hottestRedMean = 139.0f;

            if (index <= 6)
            {
                // Frame 3 gives t = 0.5 and a target mean red of 94.
                const auto t = (float) index / 6.0f;
                return { rest.interpolatedWith (dimmest, t), 0.0f, juce::jmap (t, restRed, dimmestRed) };
            }

            // Frames 7 to 15 map to t from 0 to 1, so frame 11 gets a glass red of 0.35 and a
            // target of 117.5. Nothing limits t, so the index has to stay below frameCount.
            const auto t = (float) (index - 7) / 8.0f;
            return { hotRed.interpolatedWith (hottest, t), 0.1f + 0.5f * t, juce::jmap (t, hotRedMean, hottestRedMean) };
        }

        // The ends of the search for strength. A target out of their reach is not reported; the
        // search settles at the nearer end. Raising the upper end also raises the uncapped alphas
        // in drawHaze, which must stay within 1.
        constexpr float weakestGlow = 0.02f, strongestGlow = 3.0f;
        constexpr int calibrationSteps = 14;

        // The bottom lies at y = 804, below the frame's 787 rows, so the glass runs out of the
        // picture and its closing edge is not seen.
        const juce::Rectangle<float> envelopeBounds (14.0f, 14.0f, 422.0f, 790.0f);
        // Half the envelope's width of 422, so that the dome's arc ends exactly on both straight
        // sides; change the two together.
        constexpr float domeRadius = 211.0f;
        // Mirrored about x = 225, the envelope's centre line: the left plate covers x 46 to 212,
        // the right one 238 to 404.
        const juce::Rectangle<float> plateAreas[] { { 46.0f, 172.0f, 166.0f, 566.0f }, { 238.0f, 172.0f, 166.0f, 566.0f } };
        constexpr float slotWidth = 18.0f;
        constexpr float flangeWidth = 7.0f;
        constexpr float gridPitch = 5.0f;
        const float micaTops[] { 146.0f, 742.0f };
        constexpr float micaThickness = 16.0f;
        const float rodXs[] { 34.0f, 225.0f, 416.0f };

        juce::Path envelope()
        {
            const auto& b = envelopeBounds;
            juce::Path path;
            path.startNewSubPath (b.getX(), b.getBottom());
            path.lineTo (b.getX(), b.getY() + domeRadius);
            // JUCE measures arc angles clockwise from twelve o'clock, so this goes from the left
            // side over the top to the right.
            path.addArc (b.getX(), b.getY(), domeRadius * 2.0f, domeRadius * 2.0f,
                         -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
            path.lineTo (b.getRight(), b.getBottom());
            path.closeSubPath();
            return path;
        }

        // Adds light to a surface instead of blending towards it: a channel of 70 under a light of
        // 255 at 0.35 becomes 159. The result is opaque, so a caller that wants transparency sets
        // the alpha afterwards, as drawMica does.
        juce::Colour lit (juce::Colour base, juce::Colour light, float amount)
        {
            // The sum is limited before the cast, because a value above 255 does not fit in eight
            // bits.
            const auto add = [amount] (juce::uint8 a, juce::uint8 b) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) a + (float) b * amount)); };
            return juce::Colour (add (base.getRed(), light.getRed()), add (base.getGreen(), light.getGreen()),
                                 add (base.getBlue(), light.getBlue()));
        }

        void drawHaze (juce::Graphics& g, const Glow& glow)
        {
            const auto centre = envelopeBounds.getCentre().translated (0.0f, 40.0f);
            // The centre's alpha is capped because 0.55 * strength passes 1 at a strength of about
            // 1.8, inside the search range; the other two reach only 0.15 and 0.84 at the
            // strongest.
            juce::ColourGradient haze (glow.plate.withAlpha (juce::jmin (1.0f, 0.55f * glow.strength)), centre.x, centre.y,
                                       glow.plate.withAlpha (0.05f * glow.strength), centre.x + 330.0f, centre.y, true);
            haze.addColour (0.55, glow.plate.withAlpha (0.28f * glow.strength));
            g.setGradientFill (haze);
            g.fillPath (envelope());

            if (glow.glassRed > 0.0f)
            {
                // At most 0.6 * 0.45 = 0.27 opaque, on frame 15. The wash does not depend on
                // strength, so the search has to allow for the red it adds.
                g.setColour (juce::Colour (210, 24, 16).withAlpha (glow.glassRed * 0.45f));
                g.fillPath (envelope());
            }
        }

        // Through the slot: the glowing cathode sleeve inside the wound grid, lighting the plate.
        void drawSlot (juce::Graphics& g, juce::Rectangle<float> area, const Glow& glow)
        {
            const auto slot = juce::Rectangle<float> (area.getCentreX() - slotWidth * 0.5f, area.getY() + 8.0f,
                                                      slotWidth, area.getHeight() - 16.0f);
            juce::Path slotShape;
            slotShape.addRectangle (slot);
            // The halo goes down first so that the slot's own fills lie over it. Its alpha stops
            // growing at a strength of about 1.18; beyond that only the haze and the plates still
            // respond.
            Canvas::drawGlow (g, slotShape, glow.plate.brighter (0.25f).withAlpha (juce::jmin (1.0f, 0.85f * glow.strength)), 26.0f);

            g.setColour (Canvas::scaled (glow.plate, 0.25f));
            g.fillRect (slot);

            const auto core = juce::Colour (255, 238, 205).interpolatedWith (glow.plate, 0.4f);
            const auto sleeve = slot.reduced (slotWidth * 0.3f, 0.0f);
            juce::ColourGradient cathode (glow.plate, sleeve.getX(), 0.0f, glow.plate, sleeve.getRight(), 0.0f, false);
            // A light line along the middle, with the plate colour at both edges, makes the flat
            // strip look round.
            cathode.addColour (0.5, core);
            g.setGradientFill (cathode);
            g.fillRect (sleeve);

            // Grid: two side rods and the fine wire wound between them, dark against the cathode.
            g.setColour (Canvas::scaled (glow.plate, 0.35f));
            g.fillRect (slot.getX() + 1.0f, slot.getY() - 4.0f, 2.0f, slot.getHeight() + 8.0f);
            g.fillRect (slot.getRight() - 3.0f, slot.getY() - 4.0f, 2.0f, slot.getHeight() + 8.0f);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            // For a slot from y = 180 to 730 the wires run from 183 to 723 in steps of 5, which
            // makes 109.
            for (auto y = slot.getY() + 3.0f; y < slot.getBottom() - 2.0f; y += gridPitch)
                g.fillRect (slot.getX() + 1.0f, y, slot.getWidth() - 2.0f, 1.2f);
        }

        void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, const Glow& glow)
        {
            const auto dark = Canvas::scaled (glow.plate, 0.15f + 0.27f * glow.strength);
            const auto mid = Canvas::scaled (glow.plate, 0.45f + 0.37f * glow.strength);

            // Two half-shells either side of the slot, curved like the real sheet metal.
            for (int side = 0; side < 2; ++side)
            {
                // Each half loses 83 + 9 = 92 of the plate's 166 pixels and is 74 wide, which
                // leaves the slot's 18 pixels free in the middle.
                auto half = side == 0 ? area.withTrimmedRight (area.getWidth() * 0.5f + slotWidth * 0.5f)
                                      : area.withTrimmedLeft (area.getWidth() * 0.5f + slotWidth * 0.5f);
                juce::ColourGradient shell (dark, half.getX(), 0.0f, dark, half.getRight(), 0.0f, false);
                // The stops of the two halves mirror each other, so both are brightest next to the
                // slot.
                shell.addColour (side == 0 ? 0.7 : 0.3, mid);
                shell.addColour (side == 0 ? 0.95 : 0.05, glow.plate);
                g.setGradientFill (shell);
                g.fillRect (half);

                // Pressed stiffening ribs.
                for (int rib = 1; rib < 4; ++rib)
                {
                    // Ribs stand at a quarter, half and three quarters of the shell; a dark strip
                    // left of x and a light one right of it give them relief.
                    const auto x = half.getX() + half.getWidth() * (float) rib / 4.0f;
                    g.setColour (juce::Colours::black.withAlpha (0.22f));
                    g.fillRect (x - 2.5f, half.getY() + 14.0f, 2.5f, half.getHeight() - 28.0f);
                    g.setColour (glow.plate.brighter (0.3f).withAlpha (0.35f));
                    g.fillRect (x, half.getY() + 14.0f, 2.0f, half.getHeight() - 28.0f);
                }
            }

            // The edges of the plate are cooler than its middle.
            juce::ColourGradient ends (juce::Colours::black.withAlpha (0.55f), 0.0f, area.getY(),
                                       juce::Colours::black.withAlpha (0.55f), 0.0f, area.getBottom(), false);
            // Transparent from 18% to 82%, so each end fades over about 102 of the 566 pixels.
            ends.addColour (0.18, juce::Colours::transparentBlack);
            ends.addColour (0.82, juce::Colours::transparentBlack);
            g.setGradientFill (ends);
            g.fillRect (area);

            // Folded flanges where the two half-shells are crimped together.
            for (const auto x : { area.getX() - flangeWidth * 0.5f, area.getRight() - flangeWidth * 0.5f })
            {
                juce::ColourGradient flange (Canvas::scaled (glow.plate, 0.22f), x, 0.0f, Canvas::scaled (glow.plate, 0.22f), x + flangeWidth, 0.0f, false);
                flange.addColour (0.45, Canvas::scaled (glow.plate, 0.55f));
                g.setGradientFill (flange);
                g.fillRect (x, area.getY() - 6.0f, flangeWidth, area.getHeight() + 12.0f);
            }

            // Drawn last so that the darkened ends do not dim the cathode.
            drawSlot (g, area, glow);
        }
        void drawMica (juce::Graphics& g, float top, const Glow& glow)
        {
            const auto bar = juce::Rectangle<float> (envelopeBounds.getX() + 12.0f, top, envelopeBounds.getWidth() - 24.0f, micaThickness);
            g.setColour (lit (juce::Colour (70, 62, 55), glow.plate, 0.35f).withAlpha (0.9f));
            g.fillRoundedRectangle (bar, 3.0f);
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.fillRect (bar.withHeight (2.0f).translated (0.0f, 2.0f));

            for (const auto x : rodXs)
            {
                g.setColour (juce::Colours::black.withAlpha (0.6f));
                g.fillEllipse (x - 5.0f, top + 3.0f, 10.0f, micaThickness - 6.0f);
            }
        }

        void drawRods (juce::Graphics& g, const Glow& glow)
        {
            for (const auto x : rodXs)
            {
                juce::ColourGradient rod (juce::Colour (40, 40, 42), x - 3.0f, 0.0f, juce::Colour (40, 40, 42), x + 3.0f, 0.0f, false);
                rod.addColour (0.4, lit (juce::Colour (150, 150, 150), glow.plate, 0.4f));
                g.setGradientFill (rod);
                // The rods run on to the frame's bottom edge; render draws the micas later, so
                // these cross in front.
                g.fillRect (x - 3.0f, 120.0f, 6.0f, (float) height - 120.0f);
            }
        }

        void drawGetter (juce::Graphics& g, const Glow& glow)
        {
            // The silvered flash inside the dome, and the getter ring that fired it.
            const auto dome = juce::Rectangle<float> (envelopeBounds.getX() + 6.0f, envelopeBounds.getY() + 4.0f,
                                                      envelopeBounds.getWidth() - 12.0f, 118.0f);
            juce::Path flash;
            // JUCE limits a corner radius to half the side, so the height of 118 makes these
            // corners 59 high, not 150. The clip below cuts off what sticks out of the dome.
            flash.addRoundedRectangle (dome.getX(), dome.getY(), dome.getWidth(), dome.getHeight(), 150.0f, 150.0f,
                                       true, true, false, false);
            // The clip must end with the flash, or it would also apply to everything drawn
            // afterwards with the same Graphics.
            g.saveState();
            g.reduceClipRegion (envelope());
            juce::ColourGradient silver (juce::Colour (120, 118, 120), dome.getCentreX(), dome.getY() + 20.0f,
                                         juce::Colour (22, 20, 22), dome.getCentreX(), dome.getBottom(), false);
            silver.addColour (0.5, juce::Colour (60, 58, 60));
            g.setGradientFill (silver);
            g.fillPath (flash);
            g.restoreState();

            const auto ring = juce::Rectangle<float> (150.0f, 108.0f, 150.0f, 22.0f);
            g.setColour (lit (juce::Colour (90, 90, 92), glow.plate, 0.35f));
            g.drawEllipse (ring, 4.0f);
            g.fillRect (ring.getCentreX() - 2.0f, ring.getBottom() - 2.0f, 4.0f, 30.0f);
        }

        void drawReflections (juce::Graphics& g)
        {
            // Window light on the glass: a long streak on the left, a thin one on the right.
            juce::ColourGradient streak (juce::Colours::white.withAlpha (0.0f), 40.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), 84.0f, 0.0f, false);
            streak.addColour (0.35, juce::Colours::white.withAlpha (0.42f));
            g.setGradientFill (streak);
            g.fillRoundedRectangle (40.0f, 160.0f, 44.0f, 600.0f, 20.0f);

            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.fillRoundedRectangle (394.0f, 200.0f, 10.0f, 520.0f, 5.0f);

            juce::Path domeLight;
            // From -1.2 to -0.35 radians, about -69 to -20 degrees from the top, is the upper left
            // of the dome, 22 pixels inside the glass.
            domeLight.addCentredArc (envelopeBounds.getCentreX(), envelopeBounds.getY() + domeRadius, domeRadius - 22.0f, domeRadius - 22.0f,
                                     0.0f, -1.2f, -0.35f, true);
            g.setColour (juce::Colours::white.withAlpha (0.38f));
            g.strokePath (domeLight, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.strokePath (envelope(), juce::PathStrokeType (3.0f));
        }
    }

    namespace
    {
        // Paints from back to front. The mottle changes pixels already drawn, so it follows the
        // plates but comes before the reflections, which lie on the outside of the glass and stay
        // unmottled.
        juce::Image render (const Glow& glow, int index)
        {
            auto image = Canvas::create (width, height, juce::Image::RGB);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);

            drawHaze (g, glow);
            drawGetter (g, glow);
            drawRods (g, glow);
            for (const auto& area : plateAreas)
                drawPlate (g, area, glow);
            for (const auto top : micaTops)
                drawMica (g, top, glow);
            for (const auto& area : plateAreas)
                Canvas::addMottle (image, area.toNearestInt(), 0.1f, 14.0f, 0x91a7u);
            drawReflections (g);

            // The last argument depends on the index alone, so all renders of one frame pass the
            // same value and the search compares pictures whose inputs differ only in strength.
            Canvas::addGrain (image, image.getBounds(), 2.0f, 0x7ab3u + (juce::uint32) index);
            return image;
        }

        // The black surroundings count too, so the targets in glowFor are means over all 354,150
        // pixels, not over the tube alone. The image must have at least one pixel.
        float meanRed (const juce::Image& image)
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            // The sum can reach 90 million, and a float stops holding every whole number above
            // about 16.8 million.
            double sum = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    sum += data.getPixelColour (x, y).getRed();
            return (float) (sum / (image.getWidth() * image.getHeight()));
        }
    }

    // Costs fifteen full renders: fourteen for the search, which narrows strength to about 0.0002,
    // and one for the result.
    juce::Image frame (int index)
    {
        // The light's spread is found by bisection, so that the frames' brightness follows the
        // sequence exactly whatever the details of the drawing.
        auto glow = glowFor (index);
        auto weaker = weakestGlow, stronger = strongestGlow;
        for (int step = 0; step < calibrationSteps; ++step)
        {
            // The first try is 1.51. If that is too dark, weaker becomes 1.51 and the next try is
            // 2.255; otherwise stronger does and the next is 0.765. The search relies on more
            // strength giving more red, so a drawing step that darkens with strength could mislead
            // it.
            glow.strength = (weaker + stronger) * 0.5f;
            (meanRed (render (glow, index)) < glow.meanRed ? weaker : stronger) = glow.strength;
        }

        glow.strength = (weaker + stronger) * 0.5f;
        return render (glow, index);
    }
}
