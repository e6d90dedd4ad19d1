#include "OutputQuantiser.h"

#include <cmath>

OutputQuantiser::OutputQuantiser (int bits, bool ditherOn, int numChannels, int maximumBlockSize)
    : integerBits (bits),
      dither (ditherOn && bits > 0),
      stepsPerUnit (bits > 0 ? std::ldexp (1.0, bits - 1) : 0.0),
      largest (bits > 0 ? (1 << (bits - 1)) - 1 : 0)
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
    // Adding 1.5 * 2^52 leaves a double no bits below the units, so the sum is the value rounded to
    // the nearest integer, ties to even (a value too large for that clips all the same): loud
    // float samples fall exactly halfway between two 24-bit steps as often as not, and rounding
    // those ties one way would offset the output.
    constexpr double roundingOffset = 6755399441055744.0;

    auto steps = (double) sample * stepsPerUnit;

    // The difference of two uniform values is triangular between -1 and +1 steps.
    if (dither)
        steps += (double) (noise.nextFloat() - noise.nextFloat());

    const auto rounded = (steps + roundingOffset) - roundingOffset;

    if (rounded > (double) largest || rounded < (double) -largest - 1.0)
    {
        ++clippedSamples;
        return (int) ((juce::uint32) (rounded > 0.0 ? largest : -largest - 1) << (32 - integerBits));
    }

    return (int) ((juce::uint32) (int) rounded << (32 - integerBits));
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
