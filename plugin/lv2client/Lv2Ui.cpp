#include "Lv2Ui.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr std::uint32_t floatProtocol = 0;
    constexpr auto nothingWritten = std::numeric_limits<float>::quiet_NaN();
}

Lv2Ui::Lv2Ui (Lv2Instance& instanceToShow, LV2UI_Write_Function write, LV2UI_Controller hostController, const HostFeatures& features)
    : instance (instanceToShow),
      writeFunction (write),
      controller (hostController),
      host (features),
      editor (instance.getProcessor().createEditorIfNeeded())
{
    writtenValues.fill (nothingWritten);

    if (auto* ports = instance.getParameterPorts())
        for (int control = 0; control < ControlPorts::numControls; ++control)
            if (auto* parameter = ports->getParameter (control))
                parameter->addListener (this);

    setOpaque (true);

    if (editor == nullptr)
        return;

    editor->setScaleFactor (host.scaleFactor.value_or (1.0f));
    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
    addToDesktop (0, host.parentWindow);
    setVisible (true);
    editor->addComponentListener (this);
    askHostForSize();
}

Lv2Ui::~Lv2Ui()
{
    if (auto* ports = instance.getParameterPorts())
        for (int control = 0; control < ControlPorts::numControls; ++control)
            if (auto* parameter = ports->getParameter (control))
                parameter->removeListener (this);

    // While the host's thread is still the message thread.
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        instance.getProcessor().editorBeingDeleted (editor.get());
        editor.reset();
    }

    removeFromDesktop();
}

LV2UI_Widget Lv2Ui::getWidget()
{
    return getWindowHandle();
}

void Lv2Ui::idle()
{
    messageLoop.dispatchPendingMessages();
    forwardEditorChanges();
}

void Lv2Ui::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    auto* ports = instance.getParameterPorts();

    for (int control = 0; ports != nullptr && control < ControlPorts::numControls; ++control)
        if (auto* parameter = ports->getParameter (control); parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            pendingGestures[(size_t) control].fetch_or (gestureIsStarting ? gestureBegan : gestureEnded);
}

void Lv2Ui::forwardEditorChanges()
{
    auto* ports = instance.getParameterPorts();

    if (ports == nullptr)
        return;

    const auto& plugin = instance.getPlugin();

    for (int control = 0; control < ControlPorts::numControls; ++control)
    {
        const auto portIndex = (std::uint32_t) Lv2Plugins::portIndex (plugin, Lv2Plugins::PortKind::control, control);
        const auto gestures = pendingGestures[(size_t) control].exchange (0);
        auto& written = writtenValues[(size_t) control];

        if ((gestures & gestureBegan) != 0 && host.touch != nullptr)
            host.touch->touch (host.touch->handle, portIndex, true);

        // Seen before what it holds (ParameterPorts publishes in that order), so that a port value
        // that has just taken effect is never taken for a change of the editor's.
        const auto hostValue = ports->lastHostValue (control);
        const auto inForce = ports->valueInForce (control);

        if (std::isnan (hostValue) || ports->parameterValueOf (control, hostValue) == inForce)
        {
            written = nothingWritten;
        }
        else if (! (inForce == written))
        {
            writeFunction (controller, portIndex, sizeof (float), floatProtocol, &inForce);
            written = inForce;
        }

        if ((gestures & gestureEnded) != 0 && host.touch != nullptr)
            host.touch->touch (host.touch->handle, portIndex, false);
    }
}

void Lv2Ui::resizeFromHost (int width, int height)
{
    const juce::ScopedValueSetter<bool> resizing (resizingForHost, true);
    setSize (width, height);
}

void Lv2Ui::resized()
{
    if (editor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> resizing (resizingForHost, true);
    const auto area = editor->getLocalArea (this, getLocalBounds());
    editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
}

void Lv2Ui::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void Lv2Ui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! resizingForHost)
        askHostForSize();
}

void Lv2Ui::askHostForSize()
{
    const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());

    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize (host.resize->handle, bounds.getWidth(), bounds.getHeight());

    setSize (bounds.getWidth(), bounds.getHeight());
}
