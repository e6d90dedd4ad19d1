/*
 * Builds the two plug-in descriptions, each on first request, and answers lookups on them by
 * index, URI, UI URI or port. A port's index is nowhere written down: it is the port's position in
 * the vector, so the order of the push_back calls is the interface hosts see. The URI lookups walk
 * pluginAt until it returns nullptr, so its switch alone decides which plug-ins exist.
 */
#include "Lv2Plugins.h"
#include "ControlPorts.h"

#include <cstring>

namespace Lv2Plugins
{
    namespace
    {
        std::vector<Port> audioPorts()
        {
            std::vector<Port> ports;

            // All inputs come before all outputs, so with two channels the inputs get indices 0
            // and 1, the outputs 2 and 3, and whatever a caller appends starts at 4.
            for (int channel = 0; channel < numChannels; ++channel)
                ports.push_back ({ PortKind::audioInput, channel });

            for (int channel = 0; channel < numChannels; ++channel)
                ports.push_back ({ PortKind::audioOutput, channel });

            return ports;
        }

        Plugin makePortPlugin()
        {
            auto ports = audioPorts();

            for (int control = 0; control < ControlPorts::numControls; ++control)
                ports.push_back ({ PortKind::control, control });

            ports.push_back ({ PortKind::enabled, 0 });
            ports.push_back ({ PortKind::latency, 0 });

            // Added after the first release of this plug-in: a host rendering faster than real time
            // says so here, and the oversampling switch then counts audio instead of time.
            ports.push_back ({ PortKind::freeWheeling, 0 });
            return { VELORINA_LV2_URI, VELORINA_LV2_URI ":UI", "velorina", false, std::move (ports) };
        }

        // Exactly the ports JUCE's wrapper gave release 1.0.
        Plugin makePropertyPlugin()
        {
            auto ports = audioPorts();

            // After the four audio ports these take indices 4 to 8 in the order listed: eventInput
            // is 4, enabled is 8.
            for (auto kind : { PortKind::eventInput, PortKind::eventOutput, PortKind::latency, PortKind::freeWheeling, PortKind::enabled })
                ports.push_back ({ kind, 0 });

            return { VELORINA_LV2_URI_OF_1_0, VELORINA_LV2_URI_OF_1_0 ":UI", "velorina (1.0 sessions)", true, std::move (ports) };
        }
    }

    const Plugin& portPlugin()
    {
        // Built once and kept until the process ends, so references and pointers handed out stay
        // valid.
        static const auto plugin = makePortPlugin();
        return plugin;
    }

    const Plugin& propertyPlugin()
    {
        static const auto plugin = makePropertyPlugin();
        return plugin;
    }

    const Plugin* pluginAt (std::uint32_t index)
    {
        switch (index)
        {
            case 0: return &portPlugin();
            case 1: return &propertyPlugin();
            default: return nullptr;
        }
    }

    const Plugin* pluginWithUri (const char* uri)
    {
        for (std::uint32_t index = 0; auto* plugin = pluginAt (index); ++index)
            if (uri != nullptr && std::strcmp (plugin->uri, uri) == 0)
                return plugin;

        return nullptr;
    }

    const Plugin* pluginWithUiUri (const char* uiUri)
    {
        for (std::uint32_t index = 0; auto* plugin = pluginAt (index); ++index)
            if (uiUri != nullptr && std::strcmp (plugin->uiUri, uiUri) == 0)
                return plugin;

        return nullptr;
    }

    int portIndex (const Plugin& plugin, PortKind kind, int number)
    {
        // The number must match as well as the kind; ports that exist once carry number 0, the
        // default argument.
        for (size_t index = 0; index < plugin.ports.size(); ++index)
            if (plugin.ports[index].kind == kind && plugin.ports[index].number == number)
                return static_cast<int> (index);

        return -1;
    }

    const char* stateKeyUri()
    {
        return VELORINA_LV2_URI_OF_1_0 ":StateString";
    }
}
