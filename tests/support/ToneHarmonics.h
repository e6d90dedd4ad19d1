#pragma once

#include "ProcessorTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// What a tone looks like after the plug-in, measured by correlation: the level of its fundamental,
// and its third harmonic below that, which the saturation raises. For tests that send a tone
// through a real host, whose phase and start they cannot know.
namespace ToneHarmonics
{
    // The tone the tests play through a JACK host, in stereo. 750 Hz is 64 samples a cycle at
    // 48 kHz, so every period and the analysed stretch hold whole cycles.
    namespace Tone
    {
        constexpr int channels = 2;
        constexpr int sampleRate = 48000;
        constexpr int periodFrames = 512;
        constexpr double frequency = 750.0;
        constexpr float amplitude = 0.5f;
        constexpr int analysedSamples = 19 * periodFrames;
        // How often a recording that stayed mostly silent is made again, and how long a program
        // may take to start.
        constexpr int recordingAttempts = 25;
        constexpr int startLimitMilliseconds = 20000;
    }

    struct Harmonics
    {
        double fundamentalDb, thirdBelowFundamentalDb;
    };

    // The amplitude of one frequency in a stretch of whole cycles of the signal.
    inline double amplitudeAt (const std::vector<float>& signal, size_t start, size_t length, double frequency, double sampleRate)
    {
        double cosine = 0.0, sine = 0.0;

        for (size_t i = 0; i < length; ++i)
        {
            const auto angle = juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate;
            cosine += signal[start + i] * std::cos (angle);
            sine += signal[start + i] * std::sin (angle);
        }

        return 2.0 * std::hypot (cosine, sine) / (double) length;
    }

    inline Harmonics harmonicsOf (const std::vector<float>& signal, size_t start, size_t length, double frequency, double sampleRate)
    {
        const auto fundamental = amplitudeAt (signal, start, length, frequency, sampleRate);
        const auto third = amplitudeAt (signal, start, length, 3.0 * frequency, sampleRate);
        return { juce::Decibels::gainToDecibels (fundamental, -200.0), juce::Decibels::gainToDecibels (third / fundamental, -200.0) };
    }

    // A busy machine makes a client miss a cycle now and then, and that period of the recording is
    // silent or repeats an older one. Each period must hold whole cycles of the tone, so each is
    // measured on its own; silent ones are left out and the median of the others is what came
    // through. Nothing when most periods were silent.
    inline std::optional<Harmonics> receivedHarmonics (const std::vector<float>& recording, size_t periodFrames, double frequency,
                                                       double sampleRate)
    {
        constexpr double silenceDb = -80.0;
        std::vector<double> fundamentals, thirds;

        for (size_t start = 0; start + periodFrames <= recording.size(); start += periodFrames)
        {
            const auto period = harmonicsOf (recording, start, periodFrames, frequency, sampleRate);

            if (period.fundamentalDb > silenceDb)
            {
                fundamentals.push_back (period.fundamentalDb);
                thirds.push_back (period.thirdBelowFundamentalDb);
            }
        }

        if (fundamentals.size() * 2 < recording.size() / periodFrames)
            return std::nullopt;

        const auto median = [] (std::vector<double> values) {
            std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) (values.size() / 2), values.end());
            return values[values.size() / 2];
        };
        return Harmonics { median (fundamentals), median (thirds) };
    }

    // What the processor, prepared and settled, makes of a tone in blocks of the period: the
    // harmonics of its first channel once it has run for the settling time.
    inline Harmonics processedHarmonics (VelorinaAudioProcessor& processor, int channels, double sampleRate, int periodFrames, double frequency,
                                         float amplitude, int settlingSamples, int analysedSamples)
    {
        auto buffer = ProcessorTestSupport::makeSine (channels, settlingSamples + analysedSamples, sampleRate, frequency, amplitude);
        ProcessorTestSupport::processInBlocks (processor, buffer, periodFrames);

        std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        return harmonicsOf (left, (size_t) settlingSamples, (size_t) analysedSamples, frequency, sampleRate);
    }

    // Polls, for the programs a test starts and the clients it connects.
    inline bool waitUntil (const std::function<bool()>& condition, int limitMilliseconds)
    {
        constexpr int pollMilliseconds = 50;

        for (int waited = 0; ! condition(); waited += pollMilliseconds)
        {
            if (waited >= limitMilliseconds)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (pollMilliseconds));
        }

        return true;
    }
}
