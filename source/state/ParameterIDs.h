#pragma once

// The host stores and automates the parameters by these IDs: never rename them (the golden states
// under tests/fixtures hold them as release 1.0.4 stored them). Plain text, so that every part of
// the project can name a parameter, also the tests that load the built binaries without JUCE.
namespace ParameterIDs
{
    inline constexpr const char* oversampling = "oversamplingrate_ID";
    inline constexpr const char* saturation = "saturation";
    inline constexpr const char* intensity = "intensity";
    inline constexpr const char* output = "output";
    inline constexpr const char* input = "input";
    inline constexpr const char* gainCompensation = "GainCompensate_ID";
    inline constexpr const char* color = "color";

    // The six controls, each copied into a processor member by the parameter listener in this
    // order; the oversampling choice, the seventh parameter, starts the switch sequence instead.
    inline constexpr const char* controls[] { saturation, intensity, output, input, gainCompensation, color };
}
