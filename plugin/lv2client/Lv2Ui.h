#pragma once

#include "Lv2Instance.h"
#include "PluginMessageLoop.h"
#include "UiPortWriter.h"

#include <lv2/ui/ui.h>

#include <memory>
#include <optional>

// The editor as an LV2 UI: embedded in the host's window, resizable, driven by the host's idle
// calls. It reaches its processor through instance access, as the editor of any other format does:
// the editor reads the processor's levels and follows its parameters, so a host's change of a port
// moves a knob once run() has taken it.
//
// The port plug-in's host owns the ports, so what the editor changes reaches the host through the
// UI's write function (UiPortWriter.h). The property plug-in reports its changes to the host from
// run(), as patch:Set.
class Lv2Ui : private juce::Component,
              private juce::ComponentListener
{
public:
    struct HostFeatures
    {
        void* parentWindow = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
        std::optional<float> scaleFactor;
    };

    Lv2Ui (Lv2Instance& instance, LV2UI_Write_Function write, LV2UI_Controller controller, const HostFeatures& features);
    ~Lv2Ui() override;

    LV2UI_Widget getWidget();

    // The host's idle call: messages are dispatched and the editor's changes go to the host.
    void idle();

    // The host asks for another size; the editor keeps its shape and limits.
    void resizeFromHost (int width, int height);

private:
    void askHostForSize();

    void resized() override;
    void paint (juce::Graphics&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    PluginMessageLoop::DrivenByHost messageLoop;
    Lv2Instance& instance;
    HostFeatures host;
    std::unique_ptr<UiPortWriter> portWriter;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;

    JUCE_DECLARE_NON_COPYABLE (Lv2Ui)
};
