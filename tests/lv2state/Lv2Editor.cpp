/*
 * Opens a plug-in's own UI and keeps it ticking. The constructor walks the UIs of the bundle,
 * loads their binaries until one exports the descriptor with the matching URI, and instantiates
 * that one inside the host's window. The caller then drives it through runIdle, and the destructor
 * cleans it up while the window member still exists.
 */
#include "Lv2Editor.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <dlfcn.h>

namespace lv2state
{
    Lv2Editor::Lv2Editor (Lv2Host& host, LilvInstance* instance)
    {
        if (! window.isOpen())
            return;

        auto* uis = lilv_plugin_get_uis (host.getPlugin());
        LILV_FOREACH (uis, it, uis)
        {
            const auto* ui = lilv_uis_get (uis, it);
            library = dlopen (pathOf (lilv_ui_get_binary_uri (ui)).c_str(), RTLD_NOW | RTLD_LOCAL);
            const auto getDescriptor = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;

            // Descriptors are fetched by index until null ends the list; the URI decides, since
            // one binary may export several UIs.
            for (std::uint32_t i = 0; getDescriptor != nullptr && descriptor == nullptr; ++i)
            {
                const auto* candidate = getDescriptor (i);

                if (candidate == nullptr)
                    break;

                if (std::strcmp (candidate->URI, lilv_node_as_uri (lilv_ui_get_uri (ui))) == 0)
                    descriptor = candidate;
            }

            if (descriptor == nullptr)
                continue;

            const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (window.getId()) };
            // The plug-in's raw handle, which lets the UI work directly on the instance running in
            // this process.
            const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
            const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
            const LV2_Feature mapFeature { LV2_URID__map, host.getUrids().getMapFeature() };
            const LV2_Feature* features[] { &parentFeature, &instanceFeature, &idleFeature, &mapFeature, nullptr };
            const auto bundle = pathOf (lilv_ui_get_bundle_uri (ui));
            LV2UI_Widget widget = nullptr;
            handle = descriptor->instantiate (descriptor, host.getPluginUri().c_str(), bundle.c_str(), writeFromUi, this, &widget, features);

            // Without an idle interface isOpen() stays false although handle is set, which is why
            // the destructor tests handle alone.
            if (handle != nullptr && descriptor->extension_data != nullptr)
                idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));

            // The first matching descriptor is the only one tried, even when its instantiate
            // returned null.
            break;
        }

        lilv_uis_free (uis);
    }

    Lv2Editor::~Lv2Editor()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
    }

    void Lv2Editor::runIdle()
    {
        if (isOpen())
            idle->idle (handle);
    }
}
