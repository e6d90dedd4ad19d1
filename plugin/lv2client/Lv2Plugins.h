#pragma once

#include <cstdint>
#include <vector>

// The two plug-ins of the LV2 bundle. Both run the same processor and editor; they differ in how a
// host reaches the parameters.
//  - The port plug-in: one control port per parameter (ControlPorts.h), which every LV2 host can
//    show, set and automate, and nothing required that a plain host lacks.
//  - The property plug-in: the interface of release 1.0, under its URI, unchanged, so that the
//    sessions saved with it reopen with their values and their automation: the parameters are
//    patch properties set and reported through a pair of event ports. Hosts that automate patch
//    properties drop the automation of any property a plug-in no longer declares.
// Hosts restore port values by index and symbol, so a plug-in's ports never change; a new port
// goes at the end.
namespace Lv2Plugins
{
    enum class PortKind
    {
        audioInput,
        audioOutput,
        control,
        eventInput,
        eventOutput,
        latency,
        freeWheeling,
        enabled
    };

    // Both plug-ins are stereo: their audio ports are channels 0 and 1 of each direction.
    inline constexpr int numChannels = 2;

    struct Port
    {
        PortKind kind;
        int number;   // the channel of an audio port, the entry of ControlPorts::controls of a control
    };

    struct Plugin
    {
        const char* uri;
        const char* uiUri;
        const char* name;
        bool parametersAsProperties;
        std::vector<Port> ports;   // in index order
    };

    const Plugin& portPlugin();
    const Plugin& propertyPlugin();

    // By the index lv2_descriptor is asked for; nullptr past the last.
    const Plugin* pluginAt (std::uint32_t index);
    const Plugin* pluginWithUri (const char* uri);
    const Plugin* pluginWithUiUri (const char* uiUri);

    // The index of the plug-in's port of that kind and number, or -1 when it has none.
    int portIndex (const Plugin& plugin, PortKind kind, int number = 0);

    // The key under which the processor's state is stored, the same in both plug-ins (as JUCE's
    // wrapper of release 1.0 named it), so that a state moves from one to the other.
    const char* stateKeyUri();
}
