#pragma once

#include "HostWindow.h"
#include "vst3check/ComObject.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <chrono>
#include <vector>

// What a Linux host gives a VST3 editor: an X11 window to embed into, a frame that resizes it, and
// the host's run loop, whose file descriptors and timers the host serves on its main thread. The
// plug-in's framework then runs its message thread on the host's main thread.
class EditorFrame : public vst3check::ComObject<Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop>
{
public:
    ~EditorFrame() override;

    // Creates the controller's editor view and attaches it to the window; false when it cannot.
    bool open (Steinberg::Vst::IEditController& controller);
    void close();

    // Serves the run loop: waits for the plug-in's descriptors up to the given time, calls the
    // handlers of those that are ready and the timers that are due.
    void serve (std::chrono::milliseconds longest);

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

private:
    using Clock = std::chrono::steady_clock;

    struct Timer
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    struct Descriptor
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    HostWindow window;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    std::vector<Descriptor> descriptors;
    std::vector<Timer> timers;
};
