#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything sits on the 900 x 1573 front panel, in the panel image's own pixels: the controls
// and texts the editor places over it, and the hexagonal windows the tubes glow through. The
// artwork generator draws the panel from the same numbers, so each control stands on its painted bed.
namespace PanelLayout
{
    inline constexpr int width = 900;
    inline constexpr int height = 1573;

    // Centre and size of an element.
    struct Placement
    {
        float centreX = 0.0f, centreY = 0.0f, width = 0.0f, height = 0.0f;

        constexpr juce::Point<float> centre() const noexcept { return { centreX, centreY }; }
    };

    // The top strip: the oversampling face with its selector, the automatic-gain button, the input
    // trim and the colour knob. The selector lies over its button, invisible but for the arrow near
    // its right edge.
    inline constexpr Placement oversamplingButton { 126, 155, 90, 90 };
    inline constexpr Placement oversamplingBox { 140, 150, 250, 100 };
    inline constexpr Placement autoGainButton { 363, 155, 90, 90 };
    inline constexpr Placement inputKnob { 577, 150, 135, 135 };
    inline constexpr Placement colorKnob { 776, 150, 135, 135 };

    // The large knobs, one under the other on the right.
    inline constexpr Placement saturationKnob { 706, 780, 200, 200 };
    inline constexpr Placement intensityKnob { 706, 1067, 200, 200 };
    inline constexpr Placement outputKnob { 706, 1350, 200, 200 };

    // The five star buttons in the editor's member order (Tavrel, Oskine, Mirel, Pellatra, Dervan),
    // a zig-zag over the hexagon field at the left.
    inline constexpr Placement starButtons[] {
        { 15, 1071, 57, 57 },
        { 205, 1025, 57, 57 },
        { 259, 901, 57, 57 },
        { 475, 876, 57, 57 },
        { 450, 706, 57, 57 },
    };

    // The bottom corners: the logo at the left, the clip LED, the information button and the version
    // at the right.
    inline constexpr Placement logoButton { 80, 1492, 150, 150 };
    inline constexpr Placement clipLed { 840, 1470, 60, 60 };
    inline constexpr Placement infoButton { 760, 1540, 40, 40 };
    inline constexpr Placement versionText { 830, 1540, 100, 100 };

    // The quote and its attribution, shown when all the stars are on.
    inline constexpr Placement quoteText { 350, 1250, 400, 100 };
    inline constexpr Placement attributionText { 350, 1300, 400, 100 };

    // The whole tube frames, behind the panel.
    inline constexpr Placement leftTube { 280, 780, 272, 476 };
    inline constexpr Placement rightTube { 705, 470, 272, 476 };

    // The windows (hexagons: centre and bounding size) through which each tube is seen; the panel
    // covers the rest of the tube.
    inline constexpr Placement rightTubeWindows[] {
        { 781, 345, 51, 45 },
        { 674, 392, 133, 116 },
        { 792, 440, 78, 69 },
        { 709, 487, 52, 46 },
        { 638, 511, 78, 69 },
        { 780, 523, 78, 69 },
        { 709, 594, 106, 93 },
        { 620, 606, 52, 45 },
    };
    inline constexpr Placement leftTubeWindows[] {
        { 211, 689, 106, 93 },
        { 341, 713, 140, 123 },
        { 246, 819, 106, 92 },
        { 342, 867, 79, 69 },
        { 187, 915, 78, 69 },
        { 318, 962, 107, 93 },
    };

    // All of them, the right tube's first, as the panel cuts them.
    constexpr auto tubeWindows() noexcept
    {
        std::array<Placement, std::size (rightTubeWindows) + std::size (leftTubeWindows)> windows {};
        size_t next = 0;

        for (const auto& window : rightTubeWindows)
            windows[next++] = window;

        for (const auto& window : leftTubeWindows)
            windows[next++] = window;

        return windows;
    }

    // The panel's own drawing: the dark top strip ends here, and the rows above it are left clear.
    inline constexpr int transparentTopRows = 3;
    inline constexpr float topStripBottom = 220.0f;
}
