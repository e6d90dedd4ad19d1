// JUCE's message thread for plug-ins lives in a header that needs JUCE's X11 declarations; they
// stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PluginMessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <atomic>

namespace PluginMessageLoop
{
    namespace
    {
        // How many DrivenByHost objects live. Above 0, a host's UI thread drives the loop, and
        // runOnMessageThread must not wait for it.
        std::atomic<int> hostDrivenLoops { 0 };

        // JUCE's blocking call takes a plain function pointer and one argument, so the
        // std::function travels by address. That holds only because the caller waits until it has
        // run.
        void* callFunction (void* function)
        {
            (*static_cast<const std::function<void()>*> (function))();
            return nullptr;
        }
    }

    struct OwnThread::Holder
    {
        // Every holder shares one thread object, created with the first and destroyed with the
        // last.
        juce::SharedResourcePointer<juce::MessageThread> thread;
    };

    OwnThread::OwnThread() : holder (std::make_unique<Holder>()) {}
    OwnThread::~OwnThread() = default;

    struct DrivenByHost::Holder
    {
        juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
    };

    DrivenByHost::DrivenByHost() : holder (std::make_unique<Holder>())
    {
        ++hostDrivenLoops;
    }

    DrivenByHost::~DrivenByHost()
    {
        // Runs before the holder is destroyed, so the count drops while this object still shares
        // the loop.
        --hostDrivenLoops;
    }

    void DrivenByHost::dispatchPendingMessages()
    {
        holder->loop->processPendingEvents();
    }

    void runOnMessageThread (std::function<void()> function)
    {
        auto* messageManager = juce::MessageManager::getInstance();

        if (messageManager->isThisTheMessageThread())
            function();
        else if (hostDrivenLoops.load() > 0)
            juce::MessageManager::callAsync (std::move (function));
        else
            messageManager->callFunctionOnMessageThread (callFunction, &function);
    }
}
