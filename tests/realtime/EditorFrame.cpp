/*
 * Embeds a plug-in's view in the frame's window and drives the handlers that the view registers.
 * open() must succeed before there is anything to show, and close() detaches the view again. In
 * between, the host calls serve() repeatedly: it waits on the registered descriptors, then calls
 * handlers from copies of the two lists that the register and unregister methods edit.
 */
#include "EditorFrame.h"

#include <algorithm>
#include <poll.h>

using namespace Steinberg;

EditorFrame::~EditorFrame()
{
    close();
}

bool EditorFrame::open (Vst::IEditController& controller)
{
    if (! window.isOpen())
        return false;

    // createView() returns a reference that is already counted; owned() takes it over without
    // adding another.
    view = owned (controller.createView (Vst::ViewType::kEditor));

    if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;

    // The frame is set before attaching, so that the view can reach the run loop and resizeView()
    // from within attached().
    view->setFrame (this);

    if (view->attached (reinterpret_cast<void*> (window.getId()), kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        view->setFrame (nullptr);
        view = nullptr;
        return false;
    }

    return true;
}

void EditorFrame::close()
{
    if (view == nullptr)
        return;

    view->removed();
    view->setFrame (nullptr);
    view = nullptr;
}

void EditorFrame::serve (std::chrono::milliseconds longest)
{
    std::vector<pollfd> waiting;

    for (const auto& descriptor : descriptors)
        waiting.push_back ({ descriptor.fd, POLLIN, 0 });

    auto timeout = longest;
    const auto now = Clock::now();

    // An overdue timer gives 0, since a negative timeout would make poll() wait without limit.
    // With 50 ms allowed and a timer due in 12.7 ms, the wait is 12 ms.
    for (const auto& timer : timers)
        timeout = std::min (timeout, std::max (std::chrono::milliseconds (0), std::chrono::duration_cast<std::chrono::milliseconds> (timer.due - now)));

    poll (waiting.data(), waiting.size(), static_cast<int> (timeout.count()));

    // The handlers may register and unregister while they run: each is called from a copy.
    const auto ready = descriptors;

    for (size_t i = 0; i < waiting.size() && i < ready.size(); ++i)
        if ((waiting[i].revents & POLLIN) != 0)
            ready[i].handler->onFDIsSet (ready[i].fd);

    const auto due = timers;

    for (const auto& timer : due)
        if (timer.due <= Clock::now())
        {
            // The next due time counts from now, so missed ticks are not made up: a 10 ms timer
            // served 35 ms late fires once.
            for (auto& kept : timers)
                if (kept.handler == timer.handler)
                    kept.due = Clock::now() + kept.interval;

            timer.handler->onTimer();
        }
}

tresult PLUGIN_API EditorFrame::resizeView (IPlugView* resized, ViewRect* newSize)
{
    if (resized == nullptr || newSize == nullptr)
        return kInvalidArgument;

    window.resize (newSize->getWidth(), newSize->getHeight());
    return resized->onSize (newSize);
}

tresult PLUGIN_API EditorFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    descriptors.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API EditorFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Removes every descriptor the handler was registered for.
    descriptors.erase (std::remove_if (descriptors.begin(), descriptors.end(), [&] (const auto& d) { return d.handler == handler; }), descriptors.end());
    return kResultOk;
}

tresult PLUGIN_API EditorFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    const auto interval = std::chrono::milliseconds (milliseconds);
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API EditorFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (const auto& t) { return t.handler == handler; }), timers.end());
    return kResultOk;
}
