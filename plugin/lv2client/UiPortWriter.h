#pragma once

#include "Lv2Plugins.h"
#include "ParameterPorts.h"

#include <lv2/ui/ui.h>

#include <array>
#include <atomic>

// Brings what the editor changes to the port plug-in's host, which owns the ports: on each of the
// UI's idle calls, any parameter whose value differs from what its port was last seen to hold (a
// knob turned, a state restored) is written to its port through the UI's write function, and a
// knob's gesture is told through the host's touch feature around its writes. A value the host's
// port gave is never written back, nor one already written that the host has not delivered yet.
class UiPortWriter : private juce::AudioProcessorParameter::Listener
{
public:
    UiPortWriter (ParameterPorts& ports, const Lv2Plugins::Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
                  const LV2UI_Touch* touch);
    ~UiPortWriter() override;

    // On the host's UI thread.
    void forwardChanges();

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    enum GestureEvents : int
    {
        gestureBegan = 1,
        gestureEnded = 2
    };

    ParameterPorts& ports;
    std::array<std::uint32_t, ControlPorts::numControls> portIndices {};
    LV2UI_Write_Function writeFunction;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;

    // Gestures arrive from the editor, on the message thread; they are told in order with the writes.
    std::array<std::atomic<int>, ControlPorts::numControls> pendingGestures {};
    std::array<float, ControlPorts::numControls> writtenValues {};

    JUCE_DECLARE_NON_COPYABLE (UiPortWriter)
};
