#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's background as one picture at the window's own pixel size: the two tubes, each seen
// only through its hexagonal windows, with the panel over them. Drawing the originals scaled is most
// of what a repaint costs, and the renderer's resampling depends on where each clipped span starts,
// so a repaint of part of the window would not give the pixels of a full one; this picture is drawn
// 1:1 instead, and a repaint of any part gives exactly what a full repaint gives there. It is made
// anew when the size changes. When a tube's frame changes, the area around its windows is redrawn
// in it, and kept: a frame shown again at the same size is copied back instead of drawn again.
class PanelScene
{
public:
    static constexpr int numTubeFrames = 16;
    static constexpr int numTubes = 2;

    struct Tube
    {
        juce::Rectangle<float> area;        // where the whole frame is drawn, in window coordinates
        juce::RectangleList<int> windows;   // the part of it the panel lets through; the two tubes' windows lie apart
        int frame = -1;                     // index into the frames; -1 draws no tube
    };

    using Tubes = std::array<Tube, numTubes>;

    PanelScene (const juce::Image& panel, const std::array<juce::Image, numTubeFrames>& tubeFrames);

    // Draws the scene of a width x height window showing the given tubes at (0, 0).
    void draw (juce::Graphics& g, int width, int height, const Tubes& tubes);

private:
    void build (const Tubes& tubes);
    void showTube (size_t index, const Tube& tube);
    void redrawTube (size_t index, const Tube& tube);
    void drawTube (juce::Graphics& g, const Tube& tube) const;
    juce::Image* keptTube (size_t index, int frame);
    static juce::Image copyOf (const juce::Image& image, juce::Rectangle<int> area);
    juce::Rectangle<int> toPixels (juce::Rectangle<int> area) const;
    void drawInWindowCoordinates (juce::Graphics& g) const;

    const juce::Image panel;
    const std::array<juce::Image, numTubeFrames> frames;

    int width = 0, height = 0;
    float pixelScale = 0.0f;
    juce::Image scene;

    // Around each tube's windows: the panel alone, to draw over a redrawn tube, and the scene as it
    // was drawn for each frame (the last entry: no tube).
    std::array<juce::Rectangle<int>, numTubes> tubeAreas;
    std::array<juce::Image, numTubes> panelOverTubes;
    std::array<std::array<juce::Image, numTubeFrames + 1>, numTubes> keptTubes;
    std::array<int, numTubes> framesShown {};
};
