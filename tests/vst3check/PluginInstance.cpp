/*
 * Sets up a plug-in in the order a host does and takes it down again. create goes from the
 * component to its processor interface, the edit controller, the handler, the connection and the
 * initial state, and returns null when a stage fails that the rest depends on. Flags and pointers
 * in the instance record how far it got, and tearDown undoes just that much, for terminate with a
 * report and for the destructor without one. If the component is its own controller, the second
 * initialisation, the connection and the state transfer are left out.
 */
#include "PluginInstance.h"

#include "MemoryStream.h"

#include <pluginterfaces/base/funknown.h>

#include <cstring>

namespace vst3check
{
    using namespace Steinberg;

    namespace
    {
        // A failing result and a null object both give an empty pointer. owned takes over the
        // reference that the factory hands out and adds none.
        template <class Interface>
        IPtr<Interface> createObject (IPluginFactory& factory, const TUID classId)
        {
            void* object = nullptr;

            // The factory takes both IDs as strings although they are 16 raw bytes without a
            // terminator, hence the casts.
            if (factory.createInstance (reinterpret_cast<FIDString> (classId), reinterpret_cast<FIDString> (Interface::iid.toTUID()),
                                        &object)
                    != kResultOk
                || object == nullptr)
                return {};

            return owned (static_cast<Interface*> (object));
        }
    }

    std::unique_ptr<PluginInstance> PluginInstance::create (IPluginFactory& factory, const TUID componentClass,
                                                            HostApplication& host, CheckReport& report, const std::string& name)
    {
        // Owned from the start, so each early return below runs the destructor, which terminates
        // whatever was initialised by then.
        std::unique_ptr<PluginInstance> instance (new PluginInstance());
        instance->name = name;

        instance->componentObject = createObject<Vst::IComponent> (factory, componentClass);

        if (! report.check (instance->componentObject != nullptr, name + ": the factory creates the component (IComponent)"))
            return {};

        // This flag, and not the pointer, decides about terminate later: a component that fails to
        // initialise is released without it.
        instance->componentInitialised = instance->componentObject->initialize (&host) == kResultOk;

        if (! report.check (instance->componentInitialised, name + ": the component initialises with the host context"))
            return {};

        instance->processorObject = queryInterfaceOf<Vst::IAudioProcessor> (instance->componentObject);

        if (! report.check (instance->processorObject != nullptr, name + ": the component is an IAudioProcessor"))
            return {};

        TUID controllerClass {};
        // A failure matters only if the component turns out not to be its own controller, so it is
        // kept here and checked further down.
        const auto hasControllerClass = instance->componentObject->getControllerClassId (controllerClass) == kResultOk;
        std::memcpy (instance->controllerClass.data(), controllerClass, sizeof (TUID));
        instance->controllerObject = queryInterfaceOf<Vst::IEditController> (instance->componentObject);
        // Both pointers then refer to one object. controllerInitialised is not set on this path,
        // so tearDown terminates that object once and not twice.
        instance->controllerIsComponent = instance->controllerObject != nullptr;

        if (instance->controllerIsComponent)
        {
            report.note (name + ": the component is its own edit controller");
        }
        else
        {
            if (! report.check (hasControllerClass, name + ": the component names its controller class"))
                return {};

            instance->controllerObject = createObject<Vst::IEditController> (factory, controllerClass);

            if (! report.check (instance->controllerObject != nullptr, name + ": the factory creates the edit controller of that class"))
                return {};

            instance->controllerInitialised = instance->controllerObject->initialize (&host) == kResultOk;

            if (! report.check (instance->controllerInitialised, name + ": the edit controller initialises with the host context"))
                return {};
        }

        // Set before the connection and the state transfer, so a restart request raised during
        // either can reach the handler.
        report.check (instance->controllerObject->setComponentHandler (instance->componentHandler) == kResultOk,
                      name + ": the controller accepts a component handler");

        if (! instance->controllerIsComponent)
        {
            instance->componentConnection = queryInterfaceOf<Vst::IConnectionPoint> (instance->componentObject);
            instance->controllerConnection = queryInterfaceOf<Vst::IConnectionPoint> (instance->controllerObject);

            if (instance->componentConnection != nullptr && instance->controllerConnection != nullptr)
            {
                // Each side is told about its peer by a call of its own.
                report.check (instance->componentConnection->connect (instance->controllerConnection) == kResultOk,
                              name + ": the component connects to the controller");
                report.check (instance->controllerConnection->connect (instance->componentConnection) == kResultOk,
                              name + ": the controller connects to the component");
            }
            else
            {
                report.note (name + ": component and controller do not both offer IConnectionPoint; left unconnected");
                // If only one side offers the interface, its pointer is dropped as well, so both
                // are set or neither is.
                instance->componentConnection = nullptr;
                instance->controllerConnection = nullptr;
            }

            // A host hands the component's state to the controller right after creating both.
            auto state = owned (new MemoryStream());
            report.check (instance->componentObject->getState (state) == kResultOk, name + ": the component saves its initial state");
            // Saving leaves the cursor behind the last byte written; without the rewind the
            // controller would read nothing.
            state->seek (0, IBStream::kIBSeekSet, nullptr);
            const auto result = instance->controllerObject->setComponentState (state);
            report.check (controllerTakesState (result), name + ": the controller takes the component's initial state",
                          describe ("result ", result));
        }

        return instance;
    }

    // Leaves the instance without its objects, so the destructor has nothing more to do.
    void PluginInstance::terminate (CheckReport& report)
    {
        tearDown (&report);
    }

    // Also covers instances that create gives up on; there is no report to write to, so results
    // are ignored.
    PluginInstance::~PluginInstance()
    {
        tearDown (nullptr);
    }

    // Runs in the reverse order of create. Pointers and flags are cleared on the way, so a second
    // call does nothing.
    void PluginInstance::tearDown (CheckReport* report)
    {
        const auto expectOk = [&] (tresult result, const std::string& what) {
            if (report != nullptr)
                report->check (result == kResultOk, name + ": " + what, describe ("result ", result));
        };

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            expectOk (componentConnection->disconnect (controllerConnection), "the component disconnects");
            expectOk (controllerConnection->disconnect (componentConnection), "the controller disconnects");
        }

        componentConnection = nullptr;
        controllerConnection = nullptr;

        // Detached while the controller is still initialised, so it does not keep the handler
        // beyond terminate.
        if (controllerObject != nullptr)
            controllerObject->setComponentHandler (nullptr);

        if (controllerInitialised)
            expectOk (controllerObject->terminate(), "the controller terminates");

        if (componentInitialised)
            expectOk (componentObject->terminate(), "the component terminates");

        controllerInitialised = componentInitialised = false;
        // Released only now, because the terminate calls above go through these pointers.
        controllerObject = nullptr;
        processorObject = nullptr;
        componentObject = nullptr;
    }
}
