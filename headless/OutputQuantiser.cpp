#include "OutputQuantiser.h"

#include <cmath>

OutputQuantiser::OutputQuantiser (int bits, bool ditherOn, int numChannels, int maximumBlockSize)
    : integerBits (bits),
      dither (ditherOn && bits > 0),
      stepsPerUnit (bits > 0 ? std::ldexp (1.0, bits - 1) : 0.0)
{
    if (integerBits == 0)
        return;

    integers.assign ((size_t) numChannels, std::vector<int> ((size_t) maximumBlockSize));

    for (const auto& channel : integers)
        channels.push_back (channel.data());

    channels.push_back (nullptr);
}

int OutputQuantiser::quantise (float sample)
{
    auto steps = (double) sample * stepsPerUnit;

    // The difference of two uniform values is triangular between -1 and +1 steps.
    if (dither)
        steps += (double) (noise.nextFloat() - noise.nextFloat());

    auto rounded = std::floor (steps + 0.5);

    if (rounded > stepsPerUnit - 1.0)
    {
        rounded = stepsPerUnit - 1.0;
        ++clippedSamples;
    }
    else if (rounded < -stepsPerUnit)
    {
        rounded = -stepsPerUnit;
        ++clippedSamples;
    }

    return (int) ((juce::uint32) (juce::int32) rounded << (32 - integerBits));
}

bool OutputQuantiser::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                             juce::AudioFormatWriter& writer)
{
    if (integerBits == 0)
        return writer.writeFromAudioSampleBuffer (buffer, startSample, numSamples);

    jassert (numSamples <= (int) integers.front().size());

    for (size_t channel = 0; channel < integers.size(); ++channel)
    {
        const auto* samples = buffer.getReadPointer ((int) channel, startSample);
        auto* destination = integers[channel].data();

        for (int i = 0; i < numSamples; ++i)
            destination[i] = quantise (samples[i]);
    }

    return writer.write (channels.data(), numSamples);
}
