#pragma once

#include <juce_graphics/juce_graphics.h>

// Where things sit on the 900 x 1573 front panel: the controls the editor places over it, and the
// hexagonal windows the tubes glow through.
namespace PanelLayout
{
    constexpr int width = 900;
    constexpr int height = 1573;
    constexpr int transparentTopRows = 3;
    constexpr float topStripBottom = 220.0f;

    struct Place
    {
        float centreX, centreY, size;
        juce::Point<float> centre() const  { return { centreX, centreY }; }
    };

    constexpr Place inputKnob { 577.0f, 150.0f, 135.0f };
    constexpr Place colourKnob { 776.0f, 150.0f, 135.0f };
    constexpr Place oversamplingButton { 126.0f, 155.0f, 90.0f };
    constexpr Place autoGainButton { 363.0f, 155.0f, 90.0f };

    // The oversampling selector lies over its button, invisible but for the arrow near its right edge.
    constexpr float oversamplingBoxRight = 140.0f + 250.0f * 0.5f;
    constexpr Place largeKnobs[] { { 706.0f, 780.0f, 200.0f }, { 706.0f, 1067.0f, 200.0f }, { 706.0f, 1350.0f, 200.0f } };
    constexpr Place infoButton { 760.0f, 1540.0f, 40.0f };
    constexpr Place logoButton { 80.0f, 1492.0f, 150.0f };
    constexpr Place clipLed { 840.0f, 1470.0f, 60.0f };
    constexpr Place starButtons[] { { 15.0f, 1071.0f, 57.0f }, { 205.0f, 1025.0f, 57.0f }, { 259.0f, 901.0f, 57.0f },
                                    { 475.0f, 876.0f, 57.0f }, { 450.0f, 706.0f, 57.0f } };
    constexpr Place versionText { 830.0f, 1540.0f, 100.0f };

    struct Window
    {
        float centreX, centreY, width, height;
    };

    constexpr Window windows[] {
        // upper right, in front of the right tube
        { 781.0f, 345.0f, 51.0f, 45.0f }, { 674.0f, 392.0f, 133.0f, 116.0f }, { 792.0f, 440.0f, 78.0f, 69.0f },
        { 709.0f, 487.0f, 52.0f, 46.0f }, { 638.0f, 511.0f, 78.0f, 69.0f }, { 780.0f, 523.0f, 78.0f, 69.0f },
        { 709.0f, 594.0f, 106.0f, 93.0f }, { 620.0f, 606.0f, 52.0f, 45.0f },
        // lower left, in front of the left tube
        { 211.0f, 689.0f, 106.0f, 93.0f }, { 341.0f, 713.0f, 140.0f, 123.0f }, { 246.0f, 819.0f, 106.0f, 92.0f },
        { 342.0f, 867.0f, 79.0f, 69.0f }, { 187.0f, 915.0f, 78.0f, 69.0f }, { 318.0f, 962.0f, 107.0f, 93.0f }
    };
}
