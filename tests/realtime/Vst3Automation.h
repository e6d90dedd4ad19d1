#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <optional>
#include <string>
#include <vector>

// The controller's parameters as a host automates them: the controls, the oversampling choice and
// the bypass, found by their flags and the oversampling choice's title.
struct Vst3Automation
{
    std::vector<Steinberg::Vst::ParamID> controls;
    std::optional<Steinberg::Vst::ParamID> oversampling, bypass;

    static Vst3Automation find (Steinberg::Vst::IEditController& controller);

    // The parameter the controller lists with this title.
    static std::optional<Steinberg::Vst::ParamID> findTitled (Steinberg::Vst::IEditController& controller, const std::string& title);

    // The normalised value of the oversampling choice's parameter: 0, 1/3, 2/3 and 1 for 1 to 4.
    static double normalisedChoice (float choice) noexcept { return (choice - 1.0) / 3.0; }
};
