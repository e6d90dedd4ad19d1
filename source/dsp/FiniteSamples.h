#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// Samples no audio carries, which a host, a damaged file or a faulty plug-in upstream can hand over:
// NaN, infinities and finite magnitudes so large that the chain's gains and filters would grow them
// into infinities. Left in, one of them spreads through the filter and oversampler states to every
// later sample.
namespace FiniteSamples
{
    // 2^64, about +385 dBFS: far beyond any audio, and far enough below the largest float that no
    // gain, filter or oversampler of the chain can grow it past that.
    inline constexpr float largestMagnitude = 18446744073709551616.0f;

    // The bits of a sample's magnitude. Among non-negative floats the larger has the larger bits,
    // and NaN and the infinities have larger bits than any finite float, so one comparison of
    // integers tells a playable sample.
    inline std::uint32_t magnitudeBits (float sample) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits & 0x7fffffffu;
    }

    // The bits of the largest magnitude, 2^64: a biased exponent of 64 + 127 and no fraction.
    inline constexpr std::uint32_t largestMagnitudeBits = (64u + 127u) << 23;
    static_assert (__builtin_bit_cast(std::uint32_t, largestMagnitude) == largestMagnitudeBits);

    // Whether every sample is finite and within the largest magnitude. It only reads, and without a
    // branch, so that it costs next to nothing on the blocks that pass (nearly all of them).
    inline bool allPlayable (const float* samples, int numSamples) noexcept
    {
        auto outside = 0;

        for (int i = 0; i < numSamples; ++i)
            outside |= static_cast<int> (! (std::abs (samples[i]) <= largestMagnitude));

        return outside == 0;
    }

    // Runs of up to this many samples (a frame or two of a small block) are looked over on all
    // channels in one pass: checking channel by channel costs more than the samples themselves.
    inline constexpr int longestRunCheckedAtOnce = 4;

    // Whether every sample of the channels' run is playable, the channels taken in one pass.
    inline bool allPlayable (const juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples) noexcept
    {
        auto* const* channels = buffer.getArrayOfReadPointers();
        std::uint32_t largest = 0;

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                largest = juce::jmax (largest, magnitudeBits (channels[channel][startSample + i]));

        return largest <= largestMagnitudeBits;
    }

    // NaN and infinities become silence; finite magnitudes beyond the largest are held at it.
    inline void makePlayable (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-largestMagnitude, largestMagnitude, samples[i]) : 0.0f;
    }

    // Mends the given channels' samples where needed, channel by channel; true when any had to be.
    inline bool makePlayable (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples) noexcept
    {
        if (numSamples <= longestRunCheckedAtOnce && allPlayable (buffer, numChannels, startSample, numSamples))
            return false;

        auto mended = false;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (allPlayable (buffer.getReadPointer (channel, startSample), numSamples))
                continue;

            makePlayable (buffer.getWritePointer (channel, startSample), numSamples);
            mended = true;
        }

        return mended;
    }
}
