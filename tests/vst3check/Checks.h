#pragma once

#include "AudioRendering.h"
#include "CheckReport.h"
#include "HostContext.h"
#include "PluginInstance.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vst3check
{
    struct FactoryClasses
    {
        ClassId effect;
        std::vector<ClassId> controllers;
    };

    // The factory's description: vendor, the one effect class and the controller classes. Empty
    // unless there is exactly one effect class.
    std::optional<FactoryClasses> checkFactory (Steinberg::IPluginFactory& factory, CheckReport& report);

    // The parameters as the controller lists them, by title, and the one flagged as bypass.
    struct HostParameters
    {
        std::map<std::string, Steinberg::Vst::ParameterInfo> byTitle;
        std::optional<Steinberg::Vst::ParamID> bypass;

        std::optional<Steinberg::Vst::ParamID> idOf (const std::string& title) const;
    };

    // Count, flags, defaults, value conversions and texts of every parameter.
    HostParameters checkParameters (PluginInstance& instance, CheckReport& report);

    // The buses and the arrangements the processor accepts and refuses.
    void checkBuses (PluginInstance& instance, CheckReport& report);

    // Setup, activation and process calls at several rates and block lengths, bypass, and a change
    // of the oversampling choice through the process call.
    void checkProcessing (PluginInstance& instance, const HostParameters& parameters, CheckReport& report);

    // A host activates the processor from its own thread whenever it likes, also while the plug-in
    // re-prepares itself on its message thread after a change of the oversampling choice. Repeats
    // that for the given time; run under ThreadSanitizer it shows whether the two are kept apart.
    void checkActivationDuringSwitch (PluginInstance& instance, const HostParameters& parameters, double seconds, CheckReport& report);

    // At its defaults the chain is a flat gain without delay: checks a rendering of input against it.
    void checkChainAtDefaults (const Signal& input, const Rendering& rendering, double sampleRate, const std::string& what,
                               CheckReport& report);

    // The golden states (tests/support/GoldenStates.h) in the folder, each restored as a host
    // restores a session: every parameter must come back, the audio must be exactly that of an
    // instance the host set to the same values, and agree with the release's render.
    void checkGoldenStates (const std::string& folder, Steinberg::IPluginFactory& factory, const ClassId& componentClass,
                            const HostParameters& parameters, HostApplication& host, CheckReport& report);

    // Makes them: sets each golden setting through the host's interfaces, writes the component's
    // state into the folder, then restores it and writes the render of the test signal beside it.
    void captureGoldenStates (const std::string& folder, Steinberg::IPluginFactory& factory, const ClassId& componentClass,
                              const HostParameters& parameters, HostApplication& host, CheckReport& report);

    // A saved state restored into a fresh instance, on the component and on its controller.
    void checkState (PluginInstance& instance, const HostParameters& parameters, Steinberg::IPluginFactory& factory,
                     const ClassId& componentClass, HostApplication& host, CheckReport& report);
}
