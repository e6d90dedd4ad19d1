/*
 * Adds dither to samples bound for an integer format and counts those beyond full scale, without
 * clipping or rounding them itself. The count runs on over all calls and channels.
 */
#include "OutputQuantiser.h"

// Full scale spans 2, so 16 bits give a step of 2 to the power -15, or 1/32768.
OutputQuantiser::OutputQuantiser (int bits, bool ditherOn)
    : integerBits (bits),
      dither (ditherOn && bits > 0),
      step (bits > 0 ? std::ldexp (1.0f, 1 - bits) : 0.0f)
{
}

void OutputQuantiser::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (integerBits == 0)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            // The difference of two uniform values is triangular between -1 and +1 steps.
            if (dither)
                samples[i] += (noise.nextFloat() - noise.nextFloat()) * step;

            // Checked after the dither, so a sample it lifts past full scale counts too.
            if (samples[i] > 1.0f || samples[i] < -1.0f)
                ++clippedSamples;
        }
    }
}
