#pragma once

#include <array>

// The parameters a host must find, with the ranges and defaults the plug-in promises its users.
// Shared by the unit tests and the tests that load the built plug-in binaries.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, step, defaultValue;
};

inline constexpr std::array<ExpectedParameter, 7> expectedParameters {{
    { "input",               "Input",            -12.0f, 12.0f,  0.1f,  0.0f },
    { "saturation",          "Saturation",         1.0f, 10.0f,  0.1f,  1.0f },
    { "intensity",           "Intensity",          0.0f, 100.0f, 1.0f,  0.0f },
    { "output",              "Output",           -12.0f, 12.0f,  0.1f,  0.0f },
    { "color",               "Color",              0.1f, 10.0f,  0.1f,  1.0f },
    { "GainCompensate_ID",   "Auto Gain",          0.0f, 1.0f,   1.0f,  0.0f },
    { "oversamplingrate_ID", "oversamplingrate",   1.0f, 4.0f,   0.01f, 1.0f },
}};
