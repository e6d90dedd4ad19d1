/*
 * Takes the place of a renderer behind a juce::Graphics: images, glyphs and fonts are logged,
 * while fills, lines, paths and clips are ignored. The current transform, font and colour form one
 * state, which saveState and restoreState keep on a stack. An image or glyph is logged with that
 * state already applied, so later changes do not alter earlier entries. The logs only grow, so a
 * clean record needs a new context.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A graphics context that draws nothing and logs every image and glyph with where it would land,
// in the coordinates of the Graphics object it was handed to.
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    struct DrawnImage
    {
        juce::Image image;
        // The bounding box after the transform, so a rotated image would report a larger area.
        juce::Rectangle<float> area;
    };

    struct DrawnGlyph
    {
        int glyph;
        juce::Point<float> position;
        float fontHeight;
        int fontStyle;
        juce::Colour colour;

        // Floats are compared exactly, without a tolerance.
        bool operator== (const DrawnGlyph& other) const
        {
            return glyph == other.glyph && position == other.position && fontHeight == other.fontHeight
                && fontStyle == other.fontStyle && colour == other.colour;
        }
    };

    std::vector<DrawnImage> images;
    std::vector<DrawnGlyph> glyphs;
    std::vector<juce::Font> fontsSet;

    bool isVectorDevice() const override { return false; }
    // The new transform applies first and the existing one after it: under a scale of 2, an origin
    // of (5, 0) moves drawing by 10.
    void setOrigin (juce::Point<int> o) override { state.transform = juce::AffineTransform::translation (o).followedBy (state.transform); }
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    // Clips are accepted but not applied, so items outside a clip are logged as well.
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    // A huge area around the origin, so that code skipping whatever lies outside the clip bounds
    // still draws.
    juce::Rectangle<int> getClipBounds() const override { return { -100000, -100000, 200000, 200000 }; }
    bool isClipEmpty() const override { return false; }
    void saveState() override { savedStates.push_back (state); }
    void restoreState() override
    {
        // Needs an earlier saveState to match: the stack is read without a check.
        state = savedStates.back();
        savedStates.pop_back();
    }
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    // Only the colour member is kept; a gradient or an image in the fill is not recorded.
    void setFill (const juce::FillType& fill) override { state.colour = fill.colour; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override
    {
        state.font = f;
        fontsSet.push_back (f);
    }
    const juce::Font& getFont() override { return state.font; }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        images.push_back ({ image, image.getBounds().toFloat().transformedBy (t.followedBy (state.transform)) });
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        // The glyph's own origin, (0, 0), carried through both transforms. A scale moves this
        // position but does not show in the logged font height.
        const auto position = juce::Point<float>().transformedBy (t.followedBy (state.transform));
        glyphs.push_back ({ glyph, position, state.font.getHeight(), state.font.getStyleFlags(), state.colour });
    }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Font font;
        juce::Colour colour;
    };

    State state;
    std::vector<State> savedStates;
};
