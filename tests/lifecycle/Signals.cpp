/*
 * Makes the deterministic test audio and compares or measures what comes back from the plug-in.
 * Signals are built channel by channel from fixed formulas and a fixed noise seed, so equal
 * arguments give equal samples and separate renders can be compared exactly. The comparison turns
 * its findings into one report entry, while the peak is returned for the caller to judge.
 */
#include "Sequences.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lifecycle
{
    Signal makeTestSignal (double sampleRate, int length, int numChannels)
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        Signal signal (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (length)));
        // Seeded once per call and carried on from channel to channel, so the channels get
        // different noise, while the first channel is the same however many follow it.
        std::uint32_t noise = 4711u;

        for (size_t channel = 0; channel < signal.size(); ++channel)
            for (size_t i = 0; i < signal[channel].size(); ++i)
            {
                const auto t = static_cast<double> (i) / sampleRate;
                const auto chord = 0.5 * std::sin (twoPi * 97.0 * (1.0 + 0.01 * static_cast<double> (channel)) * t)
                    + 0.3 * std::sin (twoPi * 1234.0 * t + static_cast<double> (channel)) + 0.2 * std::sin (twoPi * 6100.0 * t);
                noise = noise * 1664525u + 1013904223u;
                // The upper 24 bits fit a float exactly and map to -1 up to just below 1: 12582912
                // / 8388608 - 1 = 0.5.
                const auto white = static_cast<float> (noise >> 8) / 8388608.0f - 1.0f;
                const auto level = i < signal[channel].size() / 2 ? 0.25f : 0.9f;
                // The sines sum to at most 1 and the weights 0.85 and 0.15 do too, so no sample
                // exceeds 0.25 in the first half or 0.9 in the second.
                signal[channel][i] = level * (0.85f * static_cast<float> (chord) + 0.15f * white);
            }

        return signal;
    }

    Signal makeSilence (int length, int numChannels)
    {
        return Signal (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (length)));
    }

    bool checkSameSamples (vst3check::CheckReport& report, const Signal& rendered, const Signal& expected, const std::string& what)
    {
        size_t differing = 0, first = 0;
        float largest = 0.0f;

        for (size_t channel = 0; channel < std::min (rendered.size(), expected.size()); ++channel)
            for (size_t i = 0; i < std::min (rendered[channel].size(), expected[channel].size()); ++i)
                if (const auto difference = std::abs (rendered[channel][i] - expected[channel][i]); ! (rendered[channel][i] == expected[channel][i]))
                {
                    // The earliest index over all channels: differences at 900 in the first
                    // channel and 40 in the second report 40. A NaN lands here too, since it
                    // equals nothing, but it leaves largest as it was.
                    first = differing++ == 0 ? i : std::min (first, i);
                    largest = std::max (largest, difference);
                }

        // Two empty signals count as the same shape. Length is compared on the first channel, as
        // the signals made here have channels of equal length.
        const auto sameShape = rendered.size() == expected.size() && (rendered.empty() || rendered[0].size() == expected[0].size());
        return report.check (sameShape && differing == 0, what,
                             sameShape ? vst3check::describe (differing, " samples differ, from sample ", first, ", by up to ", largest)
                                       : std::string ("the renders differ in length or channels"));
    }

    float peakOf (const Signal& signal, size_t fromSample, size_t toSample)
    {
        float peak = 0.0f;

        // The end is clamped to the channel's length, so the default covers everything and an
        // empty range gives 0.
        for (auto& channel : signal)
            for (size_t i = fromSample; i < std::min (toSample, channel.size()); ++i)
                peak = std::max (peak, std::abs (channel[i]));

        return peak;
    }
}
