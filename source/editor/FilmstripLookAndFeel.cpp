/*
 * Paints a rotary slider by copying one square frame out of a vertical strip. drawRotarySlider
 * picks between the frame and the fallback text, and frameIndex turns the slider's value into the
 * frame that drawFrame scales into the knob area.
 */
#include "FilmstripLookAndFeel.h"

#include <cmath>

FilmstripLookAndFeel::FilmstripLookAndFeel (juce::Image filmstrip, juce::Colour fallbackTextColour)
    : strip (std::move (filmstrip)), missingImageTextColour (fallbackTextColour)
{
}

void FilmstripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float, float, float, juce::Slider& slider)
{
    // This check also guards frameIndex, which divides by the strip's width, and a null image has
    // a width of 0.
    if (strip.isValid())
        drawFrame (g, x, y, width, height, slider);
    else
        drawMissingImageText (g, width, height);
}

int FilmstripLookAndFeel::frameIndex (const juce::Slider& slider) const
{
    const auto frameSize = strip.getWidth();
    const auto frameCount = strip.getHeight() / frameSize;
    const auto proportion = (slider.getValue() - slider.getMinimum())
        / (slider.getMaximum() - slider.getMinimum());

    // The last index is frameCount - 1, so the maximum lands on the final frame. A strip of 100 x
    // 1000 has 10 frames, and a slider halfway along gives 9 * 0.5 = 4.5, hence frame 5.
    return (int) std::ceil ((double) (frameCount - 1) * proportion);
}

void FilmstripLookAndFeel::drawFrame (juce::Graphics& g, int x, int y, int width, int height, const juce::Slider& slider) const
{
    const auto frameSize = strip.getWidth();
    const auto frame = frameIndex (slider);

    // The left edge sits one pixel left of exact centring, as the knob art expects.
    const auto radius = juce::jmin ((float) width / 2.0f, (float) height / 2.0f);
    const auto left = (int) ((float) x + (float) width / 2.0f - radius - 1.0f);
    const auto top = (int) ((float) y + (float) height / 2.0f - radius);
    // The radius is cut to a whole number before doubling, so the side is even: a 135 x 135 area
    // gives 67.5 and a side of 134.
    const auto side = 2 * (int) radius;

    g.drawImage (strip, left, top, side, side, 0, frame * frameSize, frameSize, frameSize, false);
}

void FilmstripLookAndFeel::drawMissingImageText (juce::Graphics& g, int width, int height) const
{
    const auto left = 0.65f * (float) width / 2.0f + 1.0f;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (left, (float) height / 2.0f,
                                                                  left + 0.35f * (float) width, (float) height);
    g.setColour (missingImageTextColour);
    g.drawFittedText ("No Image", area.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.0f);
}
