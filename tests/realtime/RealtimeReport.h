#pragma once

#include "RealtimeCheck.h"

#include <ostream>
#include <string>
#include <vector>

// The host's side of the preloaded real-time checker: marks its audio thread around each process
// call and, once that thread has stopped, reads what was counted there, names the stacks and sorts
// them by who could remove the call: our code (and what it chose to use: its parameter listeners,
// the editor's attachments), or only a change inside the framework's format wrapper.
namespace realtime
{
    // The checker's functions when it is preloaded; every call does nothing without it.
    class Marker
    {
    public:
        Marker();

        bool isChecking() const noexcept { return enterFunction != nullptr; }

        void enter() const noexcept
        {
            if (enterFunction != nullptr)
                enterFunction();
        }

        void leave() const noexcept
        {
            if (leaveFunction != nullptr)
                leaveFunction();
        }

    private:
        void (*enterFunction)() = nullptr;
        void (*leaveFunction)() = nullptr;
    };

    // Marks the calling thread for one process call.
    class MarkedCall
    {
    public:
        explicit MarkedCall (const Marker& markerToUse) noexcept : marker (markerToUse) { marker.enter(); }
        ~MarkedCall() { marker.leave(); }

        MarkedCall (const MarkedCall&) = delete;
        MarkedCall& operator= (const MarkedCall&) = delete;

    private:
        const Marker& marker;
    };

    enum class Origin
    {
        ours,              // a fault: our code or what it chose to use did it
        uncontendedLock,   // a lock taken without waiting, such as the wrapper's callback lock: no fault
        wrapper            // only a change inside the framework's wrapper could remove it
    };

    struct Finding
    {
        VelorinaRealtimeKind kind;
        Origin origin;
        unsigned long count;
        double longestWaitSeconds;
        std::vector<std::string> frames;
    };

    struct Summary
    {
        std::vector<Finding> findings;
        unsigned long dropped = 0;

        unsigned long countOf (Origin origin) const;
    };

    // Reads and sorts what the checker counted; call once the marked threads have stopped.
    Summary summarise();

    // One line per kind and origin, then each distinct stack with its frames.
    void print (const Summary& summary, std::ostream& out);

    const char* describe (VelorinaRealtimeKind kind);
}
