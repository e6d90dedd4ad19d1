#pragma once

#include "state/ParameterIDs.h"

// A setting away from every control's default, so that each control takes part in a render: the
// value a host sets, and the flag that gives velorina-render the same. For the tests that compare a
// host's render of the built plug-in with the renderer's.
namespace RenderSetting
{
    struct Control
    {
        const char* id;
        const char* flag;
        const char* flagValue;
        float value;
    };

    inline constexpr Control controls[] {
        { ParameterIDs::input, "--input", "3", 3.0f },
        { ParameterIDs::saturation, "--saturation", "6", 6.0f },
        { ParameterIDs::intensity, "--intensity", "80", 80.0f },
        { ParameterIDs::output, "--output", "-2", -2.0f },
        { ParameterIDs::color, "--color", "2", 2.0f },
        { ParameterIDs::gainCompensation, "--auto-gain", "on", 1.0f },
    };
}
