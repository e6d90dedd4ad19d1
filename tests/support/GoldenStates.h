#pragma once

#include "state/ParameterIDs.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// The golden states: what a released build stored at a few settings, as each plug-in format's own
// wrapper stored it, kept under tests/fixtures/state so that every later build must restore them to
// the same parameters and the same audio (tests/fixtures/README.md says how they were made). Plain
// C++, shared by the hosts of our own, the unit tests and the capture tools.
namespace GoldenStates
{
    struct StoredValue
    {
        const char* id;
        float value;
    };

    struct Setting
    {
        const char* name;
        std::array<StoredValue, 7> values;
    };

    // Between them every parameter is away from its default (input 0, saturation 1, intensity 0,
    // output 0, colour 1, auto gain off, no oversampling), each on one of its steps, some at the
    // ends of their ranges; each setting sets all seven.
    // clang-format off
    inline constexpr std::array<Setting, 3> settings {{
        { "gentle-x4", {{ { ParameterIDs::input, -4.5f }, { ParameterIDs::saturation, 3.2f }, { ParameterIDs::intensity, 35.0f }, { ParameterIDs::output, 1.5f },
                          { ParameterIDs::color, 0.4f }, { ParameterIDs::gainCompensation, 1.0f }, { ParameterIDs::oversampling, 2.0f } }} },
        { "driven-x8", {{ { ParameterIDs::input, 6.0f }, { ParameterIDs::saturation, 8.5f }, { ParameterIDs::intensity, 100.0f }, { ParameterIDs::output, -7.5f },
                          { ParameterIDs::color, 6.5f }, { ParameterIDs::gainCompensation, 0.0f }, { ParameterIDs::oversampling, 3.0f } }} },
        { "hot-x16",   {{ { ParameterIDs::input, 11.5f }, { ParameterIDs::saturation, 10.0f }, { ParameterIDs::intensity, 72.0f }, { ParameterIDs::output, -12.0f },
                          { ParameterIDs::color, 10.0f }, { ParameterIDs::gainCompensation, 1.0f }, { ParameterIDs::oversampling, 4.0f } }} },
    }};
    // clang-format on

    // The release the states were captured from, which names their folder.
    inline constexpr const char* capturedRelease = "1.0.4";

    // The files of one setting in that folder.
    inline std::string vst3StateFile (const Setting& s) { return std::string (s.name) + ".vst3"; }
    inline std::string lv2StateFile (const Setting& s) { return std::string (s.name) + ".lv2.ttl"; }
    inline std::string standaloneSettingsFile (const Setting& s) { return std::string (s.name) + ".standalone.settings"; }
    inline std::string renderFile (const Setting& s) { return std::string (s.name) + ".render.f32"; }

    // How the audio is rendered: the test signal in blocks of blockSize at sampleRate, two channels.
    inline constexpr double sampleRate = 48000.0;
    inline constexpr int blockSize = 512;
    inline constexpr int numChannels = 2;
    inline constexpr int signalLength = 4096;

    // The oversampling switch a restore starts runs on the plug-in's own timer for 15 ticks of
    // 10 ms; a host waits this long before it renders.
    inline constexpr int switchSettleMilliseconds = 1000;

    // How close a render must come to the release's, relative to its RMS. The same code built by
    // another compiler may round an operation differently, and the shelving filters' poles near
    // z = 1 magnify such last-bit errors: one bit of noise on every input sample moves the render
    // by -86 dB. The smallest step of any control moves it by -60 dB (saturation) to -39 dB (input).
    inline constexpr double releaseAgreementDb = -80.0;

    using Signal = std::vector<std::vector<float>>;

    // A chord of sines over a little noise, quiet in the first half and loud enough in the second
    // to drive the saturation hard, different on each channel.
    inline Signal makeTestSignal()
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        Signal signal (numChannels, std::vector<float> (signalLength));
        std::uint32_t noise = 12345u;

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < signalLength; ++i)
            {
                const auto t = i / sampleRate;
                const auto chord = 0.5 * std::sin (twoPi * 110.0 * (1.0 + 0.01 * channel) * t)
                    + 0.3 * std::sin (twoPi * 1234.0 * t + channel)
                    + 0.2 * std::sin (twoPi * 7040.0 * t);
                noise = noise * 1664525u + 1013904223u;
                const auto white = static_cast<float> (noise >> 8) / 8388608.0f - 1.0f;
                const auto level = i < signalLength / 2 ? 0.25f : 0.9f;
                signal[(size_t) channel][(size_t) i] = level * (0.85f * static_cast<float> (chord) + 0.15f * white);
            }

        return signal;
    }

    inline std::optional<std::vector<char>> readFile (const std::string& path)
    {
        std::ifstream file (path, std::ios::binary);

        if (! file)
            return std::nullopt;

        return std::vector<char> (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
    }

    // Render files hold the channels' samples interleaved as 32-bit little-endian floats.
    inline std::optional<Signal> readRender (const std::string& path)
    {
        const auto bytes = readFile (path);

        if (! bytes || bytes->size() != sizeof (float) * numChannels * signalLength)
            return std::nullopt;

        Signal signal (numChannels, std::vector<float> (signalLength));

        for (size_t i = 0; i < (size_t) signalLength * numChannels; ++i)
            std::memcpy (&signal[i % numChannels][i / numChannels], bytes->data() + i * sizeof (float), sizeof (float));

        return signal;
    }

    inline std::vector<char> renderBytes (const Signal& signal)
    {
        std::vector<char> bytes;

        for (size_t i = 0; i < signal[0].size(); ++i)
            for (auto& channel : signal)
                bytes.insert (bytes.end(), reinterpret_cast<const char*> (&channel[i]), reinterpret_cast<const char*> (&channel[i] + 1));

        return bytes;
    }

    // Through a file beside it and a rename, so that a failed capture leaves no partial file.
    inline bool writeFile (const std::string& path, const std::vector<char>& bytes)
    {
        const auto partial = path + ".partial";

        {
            std::ofstream file (partial, std::ios::binary);

            if (! file.write (bytes.data(), static_cast<std::streamsize> (bytes.size())).flush())
                return false;
        }

        std::error_code error;
        std::filesystem::rename (partial, path, error);
        return ! error;
    }

    // The difference's RMS relative to the reference's, in dB; minus infinity when they are equal.
    inline double relativeDifferenceDb (const Signal& output, const Signal& reference)
    {
        double difference = 0.0, energy = 0.0;

        for (size_t channel = 0; channel < reference.size(); ++channel)
            for (size_t i = 0; i < reference[channel].size(); ++i)
            {
                const double error = output[channel][i] - reference[channel][i];
                difference += error * error;
                energy += static_cast<double> (reference[channel][i]) * reference[channel][i];
            }

        return difference == 0.0 ? -std::numeric_limits<double>::infinity() : 10.0 * std::log10 (difference / energy);
    }
}
