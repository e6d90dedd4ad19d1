/*
 * Free functions that draw a slider from a vertical strip of square frames, with the strip passed
 * in on each call and no state kept. The caller chooses between drawFrame and
 * drawMissingImageText, and must do so before asking for a frame, because frameIndex divides by
 * the strip's width.
 */
#include "FilmstripSlider.h"

#include <cmath>

namespace FilmstripSlider
{
    int frameIndex (const juce::Image& strip, const juce::Slider& slider)
    {
        const auto frameSize = strip.getWidth();
        const auto frameCount = strip.getHeight() / frameSize;
        const auto proportion = (slider.getValue() - slider.getMinimum())
                              / (slider.getMaximum() - slider.getMinimum());

        return (int) std::ceil ((double) (frameCount - 1) * proportion);
    }

    void drawFrame (juce::Graphics& g, const juce::Image& strip,
                    int x, int y, int width, int height, const juce::Slider& slider)
    {
        const auto frameSize = strip.getWidth();
        const auto frame = frameIndex (strip, slider);

        // The left edge sits one pixel left of exact centring, as the knob art expects.
        const auto radius = juce::jmin ((float) width / 2.0f, (float) height / 2.0f);
        const auto left = (int) ((float) x + (float) width / 2.0f - radius - 1.0f);
        const auto top = (int) ((float) y + (float) height / 2.0f - radius);
        const auto side = 2 * (int) radius;

        // Frames are stacked downwards, so frame 5 of a strip 100 pixels wide is read from row
        // 500.
        g.drawImage (strip, left, top, side, side, 0, frame * frameSize, frameSize, frameSize, false);
    }

    void drawMissingImageText (juce::Graphics& g, juce::Colour colour, int width, int height)
    {
        // The text box is 35 % of the width and fills the lower half: at a width of 200 it runs
        // from about 66 to 136.
        const auto left = 0.65f * (float) width / 2.0f + 1.0f;
        const auto area = juce::Rectangle<float>::leftTopRightBottom (left, (float) height / 2.0f,
                                                                      left + 0.35f * (float) width, (float) height);
        g.setColour (colour);
        g.drawFittedText ("No Image", area.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.0f);
    }
}
