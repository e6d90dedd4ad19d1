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

    // Runs the function on the message thread and returns once it has run: at once on the message
    // thread itself, after a wait on any other while the loop's own thread drives it. While a
    // host drives the loop from its UI thread, that thread may be waiting for the caller, so
    // nothing runs and false comes back.
    bool runAndWait (const std::function<void()>& function);
}
