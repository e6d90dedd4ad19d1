#pragma once

#include <functional>
#include <memory>

// JUCE's message loop inside a host's process, which the processor's timer and the editor need.
// While no editor of ours is open it runs on a thread of its own, shared by every instance; while
// one is, the host's UI thread drives it through the UI's idle calls (and that thread is then the
// message thread), as JUCE's own plug-in wrappers do it on Linux.
namespace PluginMessageLoop
{
    // Keeps the loop's own thread running while any instance lives.
    class OwnThread
    {
    public:
        OwnThread();
        ~OwnThread();

    private:
        struct Holder;
        std::unique_ptr<Holder> holder;
    };

    // Hands the loop to the calling thread, the host's UI thread, for as long as it lives.
    class DrivenByHost
    {
    public:
        DrivenByHost();
        ~DrivenByHost();

        // Dispatches whatever messages are waiting, on the calling thread.
        void dispatchPendingMessages();

    private:
        struct Holder;
        std::unique_ptr<Holder> holder;
    };

    // Runs the function on the message thread, never beside any other message: at once on the
    // message thread itself, and after a wait on any other thread while the loop's own thread
    // drives it. While a host drives the loop from its UI thread, that thread may be waiting for
    // the caller, so the function is queued instead, and this returns at once: it runs at the
    // host's next idle call, or on the loop's own thread once the host's UI has closed. (The UI of
    // another instance is open then, so the loop outlives the function.)
    void runOnMessageThread (std::function<void()> function);
}
