#pragma once

#include "state/ParameterIDs.h"

#include <array>
#include <string>

// The parameters a host must find, with the names, ranges and defaults the plug-in promises its
// users. Shared by the unit tests and the tests that load the built plug-in binaries; the stored
// spelling of the IDs is pinned by the golden states of release 1.0.4.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, step, defaultValue;
    int versionHint;
};

inline constexpr std::array<ExpectedParameter, 7> expectedParameters { {
    { ParameterIDs::input, "Input", -12.0f, 12.0f, 0.1f, 0.0f, 1 },
    { ParameterIDs::saturation, "Saturation", 1.0f, 10.0f, 0.1f, 1.0f, 1 },
    { ParameterIDs::intensity, "Intensity", 0.0f, 100.0f, 1.0f, 0.0f, 1 },
    { ParameterIDs::output, "Output", -12.0f, 12.0f, 0.1f, 0.0f, 1 },
    { ParameterIDs::color, "Color", 0.1f, 10.0f, 0.1f, 1.0f, 1 },
    { ParameterIDs::gainCompensation, "Auto Gain", 0.0f, 1.0f, 1.0f, 0.0f, 1 },
    { ParameterIDs::oversampling, "oversamplingrate", 1.0f, 4.0f, 0.01f, 1.0f, 8 },
} };

// The expected parameter of an ID, or nullptr when no parameter has that ID.
inline const ExpectedParameter* findExpectedParameter (const std::string& id)
{
    for (const auto& expected : expectedParameters)
        if (id == expected.id)
            return &expected;

    return nullptr;
}
