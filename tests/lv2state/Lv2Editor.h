#pragma once

#include "Lv2Host.h"
#include "realtime/HostWindow.h"

#include <lv2/ui/ui.h>

namespace lv2state
{
    // The plug-in's own UI, loaded from the bundle's binary, embedded in an X11 window of the
    // host's and given the instance; the thread that idles it is the host's UI thread. Not open
    // when there is no display or the bundle offers no UI for the plug-in.
    class Lv2Editor
    {
    public:
        Lv2Editor (Lv2Host& host, LilvInstance* instance);
        ~Lv2Editor();

        Lv2Editor (const Lv2Editor&) = delete;
        Lv2Editor& operator= (const Lv2Editor&) = delete;

        bool isOpen() const noexcept { return handle != nullptr && idle != nullptr; }

        void runIdle();

    private:
        // The user does not touch the knobs here; a UI's edit would reach the plug-in through its port.
        static void writeFromUi (LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}

        HostWindow window;
        void* library = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle handle = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
    };
}
