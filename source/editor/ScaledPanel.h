#pragma once

#include "PanelLayout.h"

// The panel in a window of the given size: the one rule that maps the design space to the window's
// pixels, each axis scaled on its own, in single precision and in this order of operations. The
// editor lays out, paints and repaints by it; the renderer's screenshots ask for a size of it.
struct ScaledPanel
{
    int width = PanelLayout::width, height = PanelLayout::height;

    // The window's rectangle for a placement of the design space.
    juce::Rectangle<float> place (PanelLayout::Placement placement) const noexcept
    {
        const auto windowWidth = (float) width, windowHeight = (float) height;
        const auto placedWidth = (windowWidth / designWidth) * placement.width;
        const auto placedHeight = (windowHeight / designHeight) * placement.height;
        return { (windowWidth * placement.centreX) / designWidth - placedWidth * 0.5f,
                 (windowHeight * placement.centreY) / designHeight - placedHeight * 0.5f,
                 placedWidth, placedHeight };
    }

    // The pixels of a tube's windows, each grown by a margin for the art's soft edges: the panel
    // covers the rest of the tube, so drawing it stops there.
    template <size_t numWindows>
    juce::RectangleList<int> placeWindows (const PanelLayout::Placement (&windows)[numWindows]) const
    {
        juce::RectangleList<int> area;

        for (auto window : windows)
        {
            window.width += 2.0f * windowMargin;
            window.height += 2.0f * windowMargin;
            area.add (place (window).getSmallestIntegerContainer());
        }

        return area;
    }

    static constexpr float designWidth = (float) PanelLayout::width;
    static constexpr float designHeight = (float) PanelLayout::height;
    static constexpr float windowMargin = 4.0f;
};
