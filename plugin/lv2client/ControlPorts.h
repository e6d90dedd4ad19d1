#pragma once

#include "state/OversamplingChoices.h"
#include "state/ParameterIDs.h"

#include <array>

// The control ports of the port plug-in, one per parameter, in their index order. Hosts restore a
// port's value by its index and symbol (the parameter's ID), so this order never changes; a new
// parameter takes a new port at the end. The parameter itself gives each port its name, range and
// default; this table adds what only an LV2 host shows: the unit, a one-line description, and the
// labelled values of a choice.
namespace ControlPorts
{
    enum class Unit
    {
        none,
        decibel,
        percent
    };

    struct Control
    {
        const char* id;
        Unit unit;
        const char* comment;
        // The values a host lists by their labels, for a choice; none for the other controls.
        const OversamplingChoices::Choice* choices;
        int numChoices;
    };

    // clang-format off
    inline constexpr std::array<Control, 7> controls { {
        { ParameterIDs::input, Unit::decibel, "Input trim before the saturation", nullptr, 0 },
        { ParameterIDs::saturation, Unit::none, "Drive of the saturation curve: from 1 (gentle) to 10 (hard)", nullptr, 0 },
        { ParameterIDs::intensity, Unit::percent, "Share of the saturated signal in the blend: at 0 % the signal passes almost unchanged", nullptr, 0 },
        { ParameterIDs::output, Unit::decibel, "Output gain after the saturation", nullptr, 0 },
        { ParameterIDs::color, Unit::none, "Corner of the tilt filters around the saturation, 400 Hz times the colour: the saturation works hardest above it", nullptr, 0 },
        { ParameterIDs::gainCompensation, Unit::none, "Automatic gain compensation: raises the output as the drive lowers the saturated level", nullptr, 0 },
        { ParameterIDs::oversampling, Unit::none, "Oversampling of the saturation: off, or four, eight or sixteen times the host rate",
          OversamplingChoices::choices.data(), static_cast<int> (OversamplingChoices::choices.size()) },
    } };
    // clang-format on

    inline constexpr int numControls = static_cast<int> (controls.size());
}
