/*
 * Turns rendered float samples into integers of the output's bit depth, with dither where asked,
 * and hands them to the writer. The work buffers are sized once in the constructor, so no later
 * block may be longer than the maximum given there.
 */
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

    // These pointers stay valid because the vectors are not resized afterwards.
    for (const auto& channel : integers)
        channels.push_back (channel.data());

    // The writer takes a list of channels that ends with a null pointer.
    channels.push_back (nullptr);
}

int OutputQuantiser::quantise (float sample)
{
    auto steps = (double) sample * stepsPerUnit;

    // The difference of two uniform values is triangular between -1 and +1 steps.
    if (dither)
        steps += (double) (noise.nextFloat() - noise.nextFloat());

    // Round half up; within range, the shift by full scale makes the value positive, so that the
    // conversion's truncation is the floor.
    const auto halfUp = steps + 0.5;
    int rounded;

    // With 16 bits, stepsPerUnit is 32768: undithered, 1.0 gives 32768.5 and is clipped to 32767,
    // while -1.0 gives -32767.5 and becomes -32768 without counting as clipped.
    if (halfUp >= stepsPerUnit)
    {
        rounded = largest;
        ++clippedSamples;
    }
    else if (halfUp < -stepsPerUnit)
    {
        rounded = -largest - 1;
        ++clippedSamples;
    }
    else
    {
        rounded = (int) (halfUp + stepsPerUnit) - (largest + 1);
    }

    // JUCE's writers expect integers left-justified in 32 bits, so 16-bit values move up by 16.
    // The unsigned cast keeps the shift of a negative value well defined.
    return (int) ((juce::uint32) rounded << (32 - integerBits));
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
