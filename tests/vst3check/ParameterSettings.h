#pragma once

#include "CheckReport.h"
#include "Checks.h"
#include "PluginInstance.h"

#include <string>
#include <vector>

namespace vst3check
{
    // A value in the parameter's own units, for the parameter of the given ID.
    struct PlainValue
    {
        std::string id;
        float value;
    };

    // A parameter as the host sets it: its title and VST3 ID, the normalised value and its default.
    struct Target
    {
        std::string title;
        Steinberg::Vst::ParamID id;
        double value, defaultValue;
    };

    // The host's normalised values for the plain ones; a parameter the controller does not list
    // fails a check and is left out.
    std::vector<Target> targetsFor (const std::vector<PlainValue>& values, const HostParameters& parameters,
                                    CheckReport& report, const std::string& what);

    // As a host automates: the changes reach the component in a process call at the given rate,
    // and the host tells the controller the same values.
    void apply (PluginInstance& instance, const std::vector<Target>& targets, double sampleRate, int maximumBlockSize,
                CheckReport& report, const std::string& what);
}
