#pragma once

#include "CheckReport.h"
#include "HostContext.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <array>
#include <memory>
#include <string>

namespace vst3check
{
    using ClassId = std::array<char, 16>;

    // The answer of setComponentState. The SDK's own base controller answers kNotImplemented even
    // where a derived controller has taken the values, and hosts do not act on the answer, so that
    // counts as taken too; whether the values arrived is checked by reading them back.
    inline bool controllerTakesState (Steinberg::tresult result)
    {
        return result == Steinberg::kResultOk || result == Steinberg::kNotImplemented;
    }

    // One plug-in instance as a host sets it up: the component with its audio processor, the edit
    // controller (a second object or the component itself), both initialised and connected, and
    // the controller told the component's state.
    class PluginInstance
    {
    public:
        // Creates and connects the instance, checking every step; null when a step it needs fails.
        static std::unique_ptr<PluginInstance> create (Steinberg::IPluginFactory& factory, const Steinberg::TUID componentClass,
                                                       HostApplication& host, CheckReport& report, const std::string& name);
        ~PluginInstance();

        PluginInstance (const PluginInstance&) = delete;
        PluginInstance& operator= (const PluginInstance&) = delete;

        Steinberg::Vst::IComponent& component() const { return *componentObject; }
        Steinberg::Vst::IAudioProcessor& processor() const { return *processorObject; }
        Steinberg::Vst::IEditController& controller() const { return *controllerObject; }
        ComponentHandler& handler() const { return *componentHandler; }

        // The class the component names as its controller; all zero when it is its own.
        const ClassId& getControllerClass() const noexcept { return controllerClass; }

        // Disconnects, terminates and releases both objects, checking the answers.
        void terminate (CheckReport& report);

    private:
        PluginInstance() = default;

        // Without a report the teardown is silent: an instance abandoned after a failed step.
        void tearDown (CheckReport* report);

        std::string name;
        ClassId controllerClass {};
        Steinberg::IPtr<Steinberg::Vst::IComponent> componentObject;
        Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processorObject;
        Steinberg::IPtr<Steinberg::Vst::IEditController> controllerObject;
        Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
        Steinberg::IPtr<ComponentHandler> componentHandler = Steinberg::owned (new ComponentHandler());
        bool controllerIsComponent = false, componentInitialised = false, controllerInitialised = false;
    };
}
