// The entry points hosts look up in the bundle's binary: one descriptor per plug-in of the bundle,
// and one per editor.
#include "Lv2Instance.h"
#include "HostFeatures.h"
#include "Lv2Ui.h"
#include "Urids.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <optional>
#include <vector>

namespace
{
    // One descriptor per plug-in of the bundle, in the order hosts ask for them.
    template <typename Descriptor>
    std::vector<Descriptor> describeEveryPlugin (Descriptor (*describe) (const Lv2Plugins::Plugin&))
    {
        // The list is built by value and handed back whole; each entry function below keeps its
        // own copy in a static, which gives the addresses hosts hold on to.
        std::vector<Descriptor> descriptors;

        // The loop ends at the first index for which pluginAt gives nullptr, so a descriptor's
        // place in the vector equals its plug-in's index.
        for (std::uint32_t entry = 0; auto* plugin = Lv2Plugins::pluginAt (entry); ++entry)
            descriptors.push_back (describe (*plugin));

        return descriptors;
    }

    // The handle is the very pointer that instantiate returned, so the cast back needs no
    // adjustment. A null handle must not reach this.
    Lv2Instance& instanceOf (LV2_Handle handle) { return *static_cast<Lv2Instance*> (handle); }

    const void* extensionData (const char* uri)
    {
        // Static, because the host keeps the returned pointer after this call. The lambdas capture
        // nothing, which lets them convert to the plain C function pointers of the interface.
        static const LV2_State_Interface state {
            [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, std::uint32_t, const LV2_Feature* const*) {
                return instanceOf (handle).save (store, stateHandle);
            },
            [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, std::uint32_t, const LV2_Feature* const*) {
                return instanceOf (handle).restore (retrieve, stateHandle);
            }
        };

        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    LV2_Descriptor makeDescriptor (const Lv2Plugins::Plugin& plugin)
    {
        return {
            plugin.uri,
            [] (const LV2_Descriptor* descriptor, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
                // A C callback cannot capture the plug-in, so it is looked up again by the URI of
                // the descriptor the host passes in. An unknown URI gives nullptr, which tells the
                // host that instantiation failed.
                if (auto* described = Lv2Plugins::pluginWithUri (descriptor->URI))
                    return new Lv2Instance (*described, sampleRate, features);

                return nullptr;
            },
            [] (LV2_Handle handle, std::uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
            [] (LV2_Handle handle) { instanceOf (handle).activate(); },
            [] (LV2_Handle handle, std::uint32_t numSamples) { instanceOf (handle).run (numSamples); },
            [] (LV2_Handle handle) { instanceOf (handle).deactivate(); },
            [] (LV2_Handle handle) { delete &instanceOf (handle); },
            extensionData
        };
    }
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    // Filled on the first call and never resized afterwards, so the addresses handed out stay
    // valid. Hosts count up from 0 until they get nullptr: with two descriptors, indexes 0 and 1
    // give one each and 2 ends the search.
    static const auto descriptors = describeEveryPlugin (makeDescriptor);

    return index < descriptors.size() ? &descriptors[index] : nullptr;
}

//==============================================================================
namespace
{
    Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

    std::optional<float> scaleFactorOf (const LV2_Feature* const* features)
    {
        // Option keys and types are numbers the host assigns at run time, so they can be compared
        // only after mapping the URIs through the host's own map.
        const Urids urids (findHostFeature<const LV2_URID_Map*> (features, LV2_URID__map));
        const auto* options = findHostFeature<const LV2_Options_Option*> (features, LV2_OPTIONS__options);

        if (! urids.isMapped() || options == nullptr)
            return std::nullopt;

        // The array has no length; a key of 0 ends it. Type, size and pointer are checked before
        // the value is read as a float, and an entry that fails a check is passed over while the
        // search goes on.
        for (auto* option = options; option->key != 0; ++option)
            if (option->key == urids.uiScaleFactor && option->type == urids.atomFloat && option->size == sizeof (float) && option->value != nullptr)
                return *static_cast<const float*> (option->value);

        return std::nullopt;
    }

    const void* uiExtensionData (const char* uri)
    {
        // Returning 0 tells the host that the editor is still open and wants further idle calls.
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) {
            uiOf (handle).idle();
            return 0;
        } };

        // The same struct serves both directions: here the host calls the editor, while the host's
        // own resize feature goes the other way. The first field stays null because the callback
        // expects the editor's handle as its argument.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height) {
                                              uiOf (handle).resizeFromHost (width, height);
                                              return 0;
                                          } };

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;

        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;

        return nullptr;
    }

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char*, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        // Instance access passes the plug-in's LV2_Handle itself, which is the Lv2Instance made by
        // instantiate, so the editor must share a process with it.
        auto* instance = findHostFeature<Lv2Instance*> (features, LV2_INSTANCE_ACCESS_URI);
        Lv2Ui::HostFeatures host;
        host.parentWindow = findHostFeature<void*> (features, LV2_UI__parent);
        host.resize = findHostFeature<const LV2UI_Resize*> (features, LV2_UI__resize);
        host.touch = findHostFeature<const LV2UI_Touch*> (features, LV2_UI__touch);
        // Only the instance and the parent window are required below; a missing resize, touch or
        // scale factor reaches Lv2Ui as nullptr or an empty optional.
        host.scaleFactor = scaleFactorOf (features);

        // The editor is the processor's, and it lives in the host's window.
        if (instance == nullptr || host.parentWindow == nullptr || Lv2Plugins::pluginWithUiUri (descriptor->URI) != &instance->getPlugin())
            return nullptr;

        // The host owns the editor from here until it calls cleanup, which deletes it. The widget
        // is written only on success.
        auto* ui = new Lv2Ui (*instance, write, controller, host);
        *widget = ui->getWidget();
        return ui;
    }

    LV2UI_Descriptor makeUiDescriptor (const Lv2Plugins::Plugin& plugin)
    {
        // The empty callback is port_event: port values the host sends to the editor are ignored,
        // as the editor works on the instance directly.
        return {
            plugin.uiUri,
            instantiateUi,
            [] (LV2UI_Handle handle) { delete &uiOf (handle); },
            [] (LV2UI_Handle, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {},
            uiExtensionData
        };
    }
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    static const auto descriptors = describeEveryPlugin (makeUiDescriptor);

    return index < descriptors.size() ? &descriptors[index] : nullptr;
}
