#pragma once

#include <juce_core/juce_core.h>

// The host stores and automates the parameters by these IDs: never rename them.
namespace ParameterIDs
{
    inline constexpr const char* oversampling     = "oversamplingrate_ID";
    inline constexpr const char* saturation       = "saturation";
    inline constexpr const char* intensity        = "intensity";
    inline constexpr const char* output           = "output";
    inline constexpr const char* input            = "input";
    inline constexpr const char* gainCompensation = "GainCompensate_ID";
    inline constexpr const char* color            = "color";
}
