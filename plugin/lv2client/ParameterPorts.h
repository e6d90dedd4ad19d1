#pragma once

#include "ControlPorts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The port plug-in's control ports and the processor's parameters behind them. The host owns a
// port's value and may write it before any run; a value takes effect in the run that finds it
// changed, so a host's port and the parameter agree until something else (the editor, a restored
// state) moves the parameter. Who owns a value once the host restores a state:
//  - a state saved by the port plug-in was saved beside its port values, which the host restores
//    with it (as part of the same state, or from its own session): in the next run every port's
//    value takes effect, automation's included;
//  - any other state, such as release 1.0's, has no port values: it owns every value it holds,
//    the ports' values at the next run are taken as they stand, and a port moves its parameter
//    again only when the host changes it.
// The audio thread is the only one that reads the ports; the values seen are shared with the UI.
class ParameterPorts
{
public:
    explicit ParameterPorts (juce::AudioProcessor& processor);

    void connect (int control, const float* data) noexcept;

    // In run (and in activate, when the host may already have set its ports): the values the host
    // changed since the last call take effect. Never allocates or waits. Nearly every run finds
    // every port as the last one left it, which one look over them all tells.
    void takeHostValues() noexcept
    {
        if (afterRestore.load (std::memory_order_acquire) != AfterRestore::nothing || ! portsHoldSeenValues())
            takeChangedHostValues();
    }

    // Called after restoring a state, before the next takeHostValues; restoring is never concurrent
    // with run.
    void stateRestored (bool savedWithPortValues) noexcept;

    // The value the host's port was last seen to hold, or NaN before the first run; any thread.
    float lastHostValue (int control) const noexcept;

    // Whether the value each port was last seen to hold is the one in force, so that the host's
    // restore of its port values gives the same sound; not yet after a state that owns its values,
    // nor before the first run. Any thread.
    bool portsHoldValuesInForce() const noexcept;

    // What the parameter holds, as the value a host's port should hold for it; any thread.
    float valueInForce (int control) const noexcept;

    // The value the parameter takes for a value of its port: a switch is on above 0, a choice is
    // its nearest whole number, and the parameter keeps to its range and steps.
    float parameterValueOf (int control, float portValue) const noexcept;

    juce::RangedAudioParameter* getParameter (int control) const noexcept;

    static juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const char* id);

private:
    enum class AfterRestore
    {
        nothing,
        applyEveryPort,
        keepRestoredValues
    };

    // Whether every connected port holds the value it was last seen to hold.
    bool portsHoldSeenValues() const noexcept
    {
        auto changed = false;

        for (size_t control = 0; control < ports.size(); ++control)
            changed |= ports[control] != nullptr && ! (*ports[control] == seenValues[control]);

        return ! changed;
    }

    void takeChangedHostValues() noexcept;

    std::array<juce::RangedAudioParameter*, ControlPorts::numControls> parameters {};
    std::array<const float*, ControlPorts::numControls> ports {};
    std::array<float, ControlPorts::numControls> seenValues {};
    std::array<std::atomic<float>, ControlPorts::numControls> sharedSeenValues;
    std::atomic<AfterRestore> afterRestore { AfterRestore::nothing };
};
