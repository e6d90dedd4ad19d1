/*
 * Composes the whole front panel as one image, painting from the back forwards and then cutting
 * the openings. draw() lays down the body, adds grain to it, then paints the tiles, lettering,
 * knob and lamp surrounds, screws and edge lines, and the top strip last. The order carries
 * meaning: the grain stays off what is painted later, the strip's shadow falls across the body and
 * tiles, and the cut removes paint and shadow from the windows. Positions come largely from
 * PanelLayout; the rest are literal coordinates in the same units.
 */
#include "Panel.h"
#include "Canvas.h"
#include "HexField.h"
#include "Knob.h"
#include "Led.h"
#include "editor/PanelLayout.h"

namespace Panel
{
    namespace
    {
        using namespace PanelLayout;

        const juce::Colour stripColour (50, 53, 54);
        const juce::Colour captionOnStrip (207, 217, 218);
        const juce::Colour bodyTop (222, 225, 221), bodyMiddle (196, 210, 188), bodyBottom (112, 160, 92);
        const juce::Colour captionOnBody (44, 48, 46);
        const juce::Colour wordMarkGreen (58, 128, 52);
        const juce::Colour tileLight (226, 228, 225), tileDark (204, 207, 203);

        constexpr float bedMargin = 7.0f;   // pale bed around a button's key
        // Absolute x of the first button bed's right edge: it ends 5 units past the oversampling
        // box, and the caption above is centred on the widened bed.
        constexpr float selectorBedRight = oversamplingBox.centreX + oversamplingBox.width * 0.5f + 5.0f;
        constexpr float sectionGrooves[] { 288.0f, 464.0f, 676.5f };   // between the strip's four sections

        constexpr float captionCapHeight = 13.0f;
        constexpr float captionKerning = 0.14f;

        // Text is filled as an outline rather than drawn with the Graphics font, so callers size
        // it by capHeight.
        void drawCaption (juce::Graphics& g, const Fonts& fonts, const juce::String& text, juce::Point<float> centre,
                          juce::Colour colour, float capHeight = captionCapHeight)
        {
            g.setColour (colour);
            g.fillPath (textOutline (fonts.bold (100.0f), text, centre, capHeight, captionKerning));
        }

        void drawScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle)
        {
            constexpr float radius = 8.0f;
            juce::Path head;
            head.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
            Canvas::drawSoftShadow (g, head, juce::Colours::black.withAlpha (0.5f), 2.5f, { 0.8f, 1.5f });
            g.setGradientFill (juce::ColourGradient (juce::Colour (232, 234, 233), centre.x - radius * 0.6f, centre.y - radius,
                                                     juce::Colour (112, 116, 115), centre.x + radius * 0.5f, centre.y + radius, false));
            g.fillPath (head);

            juce::Path slot;
            slot.addRectangle (-radius * 0.8f, -1.3f, radius * 1.6f, 2.6f);
            // The slot is built around the origin, turned there and then moved; moved first, it
            // would swing around the image's corner.
            slot.applyTransform (juce::AffineTransform::rotation (slotAngle).translated (centre));
            g.setColour (juce::Colour (48, 50, 50));
            g.fillPath (slot);
        }

        void drawBody (juce::Graphics& g)
        {
            juce::ColourGradient body (bodyTop, 0.0f, topStripBottom, bodyBottom, 0.0f, (float) height, false);
            // The middle colour sits 40 percent of the way down, so the change to the bottom
            // colour spreads over the lower 60 percent.
            body.addColour (0.4, bodyMiddle);
            g.setGradientFill (body);
            g.fillRect (0.0f, topStripBottom, (float) width, (float) height - topStripBottom);

            // A soft vignette, as light falls on a real panel.
            juce::ColourGradient vignette (juce::Colours::transparentBlack, width * 0.45f, height * 0.45f,
                                           juce::Colours::black.withAlpha (0.16f), width * 1.15f, height * 0.9f, true);
            // The final true makes this gradient radial: clear a little left of and above the
            // middle, and darkest towards the lower right corner.
            g.setGradientFill (vignette);
            g.fillRect (0.0f, topStripBottom, (float) width, (float) height - topStripBottom);
        }

        void drawTile (juce::Graphics& g, const HexField::Tile& tile)
        {
            const auto shape = Canvas::hexagon (tile.centre, tile.width, tile.height);
            const auto top = tile.centre.y - tile.height * 0.5f, bottom = tile.centre.y + tile.height * 0.5f;

            g.setGradientFill (juce::ColourGradient (tileLight, 0.0f, top, tileDark, 0.0f, bottom, false));
            g.fillPath (shape);

            // Bevel: the upper edges catch the light, the lower ones turn away from it.
            const auto inner = Canvas::grownHexagon (tile.centre, tile.width, tile.height, -1.2f);
            // Strokes the full outline but lets just one half through the clip. The saved state
            // restores the clip on return; without it the regions would intersect, and the second
            // half and later tiles would vanish.
            const auto strokeHalf = [&] (float halfTop, juce::Colour colour) {
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (juce::Rectangle<float> (tile.centre.x - tile.width, halfTop, tile.width * 2.0f,
                                                            tile.height * 0.5f + 2.0f)
                                        .toNearestInt());
                g.setColour (colour);
                g.strokePath (inner, juce::PathStrokeType (1.3f));
            };
            strokeHalf (top - 2.0f, juce::Colours::white.withAlpha (0.85f));
            // The two clips meet at the tile's centre line: a tile 100 high centred at 200 gets
            // its light from 148 to 200 and its shade from 200 to 252.
            strokeHalf (tile.centre.y, juce::Colour (150, 154, 150).withAlpha (0.8f));
        }

        // The dark lip where a window's cut goes through the panel.
        void drawWindowLip (juce::Graphics& g, const Placement& w)
        {
            g.setColour (juce::Colour (60, 62, 60));
            // Growing the outline by half the stroke's width puts the lip outside the opening.
            // Stroked on the cut line itself, its inner half would be removed by the cut in
            // draw().
            g.strokePath (Canvas::grownHexagon ({ w.centreX, w.centreY }, w.width, w.height, 1.0f), juce::PathStrokeType (2.0f));
        }

        void drawHexField (juce::Graphics& g, const std::vector<HexField::Tile>& tiles)
        {
            juce::Path all;
            for (const auto& tile : tiles)
                all.addPath (Canvas::hexagon (tile.centre, tile.width, tile.height));
            // One shadow is cast by the joined shape before any tile is painted, so no tile throws
            // a shadow onto its neighbour's face.
            Canvas::drawSoftShadow (g, all, juce::Colours::black.withAlpha (0.33f), 4.0f, { 1.5f, 3.0f });

            for (const auto& tile : tiles)
                drawTile (g, tile);
            // The lips come after the tiles, which would otherwise paint over them where they
            // meet.
            for (const auto& w : tubeWindows())
                drawWindowLip (g, w);
        }

        void drawWordMark (juce::Graphics& g, const Fonts& fonts)
        {
            const juce::Point<float> wordCentre (205.0f, 300.0f);
            auto word = textOutline (fonts.bold (100.0f), "velorina", wordCentre, 66.0f, -0.01f);
            // The word is laid out around wordCentre and then shifted so that its ink starts at x
            // = 42. The x of wordCentre therefore drops out; its y still sets the height on the
            // panel.
            const auto left = word.getBounds().getX();
            word.applyTransform (juce::AffineTransform::translation (42.0f - left, 0.0f));

            // Printed ink with a hint of relief.
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            // The white copy sits 1.5 lower and is painted first, so once the green covers it just
            // a thin light edge shows beneath the letters.
            g.fillPath (word, juce::AffineTransform::translation (0.0f, 1.5f));
            g.setColour (wordMarkGreen);
            g.fillPath (word);

            const auto bounds = word.getBounds();
            auto maker = textOutline (fonts.regular (100.0f), "brightmoss", {}, 13.0f, 0.32f);
            // This line is laid out around the origin, so its own left bound is subtracted to
            // start it 3 units in from the word above, whatever its length.
            maker.applyTransform (juce::AffineTransform::translation (bounds.getX() + 3.0f - maker.getBounds().getX(),
                                                                      bounds.getBottom() + 26.0f));
            g.setColour (captionOnBody);
            g.fillPath (maker);

            g.setColour (wordMarkGreen.withAlpha (0.8f));
            // The width loses the same 3 units that the start gains, so the rule ends flush with
            // the word's right edge.
            g.fillRect (bounds.getX() + 3.0f, bounds.getBottom() + 12.0f, bounds.getWidth() - 3.0f, 2.0f);
        }

        void drawLargeKnobs (juce::Graphics& g, const Fonts& fonts)
        {
            const juce::String captions[] { "SATURATION", "INTENSITY", "OUTPUT" };
            const Placement largeKnobs[] { saturationKnob, intensityKnob, outputKnob };
            // Captions and placements are matched by index, and the loop runs to the length of
            // largeKnobs, so a new knob needs its caption at the same position.
            for (size_t i = 0; i < std::size (largeKnobs); ++i)
            {
                const auto& knob = largeKnobs[i];
                Knob::drawBed (g, knob.centre(), knob.width, { captionOnBody, bodyMiddle, true });
                drawCaption (g, fonts, captions[i], knob.centre().translated (0.0f, 112.0f), captionOnBody, 15.0f);
            }
        }

        void drawBottomCorner (juce::Graphics& g, const Fonts& fonts)
        {
            Led::drawBezel (g, clipLed.centre(), clipLed.width);
            drawCaption (g, fonts, "CLIP", clipLed.centre().translated (0.0f, -36.0f), captionOnBody, 10.0f);
        }

        // A pale bed with the dark key sunk into it. The bed can reach further right than the key, to
        // carry the oversampling selector's dark arrow, which would not show on the strip.
        void drawButtonBed (juce::Graphics& g, juce::Point<float> centre, float size, float bedRight = 0.0f)
        {
            auto outer = juce::Rectangle<float> (size + 2.0f * bedMargin, size + 2.0f * bedMargin).withCentre (centre);
            // bedRight is an absolute x, not a width, and can widen the bed but not narrow it. A
            // key of 50 centred at 100 has its bed end at 132: the default 0 leaves that alone,
            // while 180 stretches it to 180 with the left edge fixed.
            outer.setRight (juce::jmax (outer.getRight(), bedRight));
            // The dark well stays centred on the key even when the bed is widened to the right.
            const auto inner = juce::Rectangle<float> (size - 4.0f, size - 4.0f).withCentre (centre);

            juce::Path bed;
            bed.addRoundedRectangle (outer, 7.0f);
            Canvas::drawSoftShadow (g, bed, juce::Colours::black.withAlpha (0.6f), 4.0f, { 0.0f, 2.5f });
            g.setGradientFill (juce::ColourGradient (juce::Colour (222, 226, 224), 0.0f, outer.getY(),
                                                     juce::Colour (176, 182, 180), 0.0f, outer.getBottom(), false));
            g.fillPath (bed);

            g.setGradientFill (juce::ColourGradient (juce::Colour (30, 32, 33), 0.0f, inner.getY(),
                                                     juce::Colour (66, 70, 71), 0.0f, inner.getBottom(), false));
            g.fillRoundedRectangle (inner, 4.0f);
            g.setColour (juce::Colour (120, 124, 124));
            // Expanded by half the line's width, the outline runs just outside the dark well
            // instead of over its edge; the corner radius grows by the same 0.5.
            g.drawRoundedRectangle (inner.expanded (0.5f), 4.5f, 1.0f);
        }

        // Fine horizontal brushing on the strip's metal, from a fixed seed.
        void drawBrushing (juce::Graphics& g, juce::Rectangle<float> strip)
        {
            constexpr int strokes = 900;
            Canvas::Random random (0xb5a5u);
            for (int i = 0; i < strokes; ++i)
            {
                // Each value takes the next number from one sequence, so adding, removing or
                // reordering a draw changes the whole pattern.
                const auto y = strip.getY() + random.nextFloat() * strip.getHeight();
                // Starts range from 10 percent left of the strip to 10 percent right of it, so
                // strokes also enter across the left edge. On a strip 900 wide that is -90 to 990.
                const auto x = random.nextFloat() * strip.getWidth() * 1.2f - strip.getWidth() * 0.1f;
                const auto length = 40.0f + random.nextFloat() * 260.0f;
                const auto light = random.nextFloat() < 0.5f;
                g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (0.025f + 0.03f * random.nextFloat()));
                g.fillRect (x, y, length, 1.0f);
            }
        }

        void drawBodyEdges (juce::Graphics& g)
        {
            const auto body = juce::Rectangle<float> (0.0f, topStripBottom, (float) width, (float) height - topStripBottom);
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.fillRect (body.withWidth (1.5f));
            g.setColour (juce::Colours::black.withAlpha (0.25f));
            // withLeft and withTop move one edge and keep the opposite one, leaving a band 1.5
            // thick along the right side and then the bottom.
            g.fillRect (body.withLeft (body.getRight() - 1.5f));
            g.fillRect (body.withTop (body.getBottom() - 1.5f));
        }

        void drawTopStrip (juce::Graphics& g, const Fonts& fonts)
        {
            // The strip begins below the rows that stay transparent, so its top highlight lands on
            // the first visible row.
            const auto strip = juce::Rectangle<float> (0.0f, (float) transparentTopRows, (float) width, topStripBottom - (float) transparentTopRows);

            juce::Path stripShape;
            stripShape.addRectangle (strip);
            // The blur can also spread upwards into the transparent rows; windowShapes includes
            // those rows, so the cut clears it again.
            Canvas::drawSoftShadow (g, stripShape, juce::Colours::black.withAlpha (0.55f), 6.0f, { 0.0f, 4.0f });

            juce::ColourGradient face (stripColour.brighter (0.12f), 0.0f, strip.getY(), stripColour.darker (0.25f), 0.0f, strip.getBottom(), false);
            g.setGradientFill (face);
            g.fillRect (strip);
            drawBrushing (g, strip);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (strip.withHeight (1.5f));
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRect (strip.withTop (strip.getBottom() - 1.5f));

            // Grooves between the four sections of the strip.
            for (const auto x : sectionGrooves)
            {
                g.setColour (juce::Colours::black.withAlpha (0.45f));
                // A dark line ends at x and a faint light one starts there, which reads as an
                // engraved groove. Both stop 22 units short of the strip's top and bottom.
                g.fillRect (x - 1.0f, strip.getY() + 22.0f, 1.0f, strip.getHeight() - 44.0f);
                g.setColour (juce::Colours::white.withAlpha (0.09f));
                g.fillRect (x, strip.getY() + 22.0f, 1.0f, strip.getHeight() - 44.0f);
            }

            drawButtonBed (g, oversamplingButton.centre(), oversamplingButton.width, selectorBedRight);
            drawButtonBed (g, autoGainButton.centre(), autoGainButton.width);
            // With drawArc off these beds show ticks alone, starting slightly nearer the cap than
            // on the large knobs.
            Knob::drawBed (g, inputKnob.centre(), inputKnob.width, { captionOnStrip.withAlpha (0.85f), stripColour, false });
            Knob::drawBed (g, colorKnob.centre(), colorKnob.width, { captionOnStrip.withAlpha (0.85f), stripColour, false });

            constexpr float captionY = 46.0f;
            // Repeats the left edge that drawButtonBed computes from the key's size and bedMargin;
            // if one changes, the caption drifts off the bed's middle unless the other follows.
            const auto selectorBedLeft = oversamplingButton.centreX - oversamplingButton.width * 0.5f - bedMargin;
            drawCaption (g, fonts, "OVER SAMPLING", { (selectorBedLeft + selectorBedRight) * 0.5f, captionY }, captionOnStrip);
            drawCaption (g, fonts, "AUTO GAIN", { autoGainButton.centreX, captionY }, captionOnStrip);
            drawCaption (g, fonts, "INPUT TRIM", { inputKnob.centreX, captionY }, captionOnStrip);
            drawCaption (g, fonts, "COLOR", { colorKnob.centreX, captionY }, captionOnStrip);

            drawScrew (g, { 18.0f, 20.0f }, 0.4f);
            drawScrew (g, { 882.0f, 20.0f }, 1.1f);
            drawScrew (g, { 18.0f, 202.0f }, 2.2f);
            drawScrew (g, { 882.0f, 202.0f }, 0.9f);
        }

        juce::Path windowShapes()
        {
            juce::Path holes;
            for (const auto& w : tubeWindows())
                holes.addPath (Canvas::hexagon ({ w.centreX, w.centreY }, w.width, w.height));
            // The top rows are cut along with the windows, so a single call in draw() makes every
            // transparent area.
            holes.addRectangle (0.0f, 0.0f, (float) width, (float) transparentTopRows);
            return holes;
        }
    }

    juce::Image draw (const Fonts& fonts)
    {
        auto image = Canvas::create (width, height);
        {
            juce::Graphics g (image);
            drawBody (g);
        }
        // The grain works on the image directly, between two Graphics scopes, so no drawing
        // context is open on it at the time.
        Canvas::addGrain (image, image.getBounds().withTop ((int) topStripBottom), 2.5f, 0x61a55u);
        {
            juce::Graphics g (image);
            drawHexField (g, HexField::layOut());
            drawWordMark (g, fonts);
            drawLargeKnobs (g, fonts);
            drawBottomCorner (g, fonts);
            drawScrew (g, { 16.0f, 1559.0f }, 1.7f);
            drawScrew (g, { 886.0f, 1559.0f }, 0.3f);
            drawBodyEdges (g);
            drawTopStrip (g, fonts);
        }
        // The second context has closed by now. Anything painted after this cut could fill the
        // windows again.
        Canvas::cutOut (image, windowShapes());
        return image;
    }
}
