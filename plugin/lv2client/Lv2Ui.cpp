/*
 * Puts the processor's editor inside a component that is a child of the host's window, and keeps
 * the sizes of the two in step. An editor that resizes itself goes through componentMovedOrResized
 * to askHostForSize; a size from the host goes through resizeFromHost and resized to the editor.
 * The resizingForHost flag keeps the second path from setting off the first.
 */
#include "Lv2Ui.h"

Lv2Ui::Lv2Ui (Lv2Instance& instanceToShow, LV2UI_Write_Function write, LV2UI_Controller hostController, const HostFeatures& features)
    : instance (instanceToShow),
      host (features),
      editor (instance.getProcessor().createEditorIfNeeded())
{
    if (auto* ports = instance.getParameterPorts())
        portWriter = std::make_unique<UiPortWriter> (*ports, instance.getPlugin(), write, hostController, host.touch);

    setOpaque (true);

    // Without an editor no desktop window is made, and getWidget returns null.
    if (editor == nullptr)
        return;

    editor->setScaleFactor (host.scaleFactor.value_or (1.0f));
    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
    addToDesktop (0, host.parentWindow);
    setVisible (true);
    // Listening starts after the sizing above, so the first request to the host is the explicit
    // one below.
    editor->addComponentListener (this);
    askHostForSize();
}

Lv2Ui::~Lv2Ui()
{
    portWriter.reset();

    // While the host's thread is still the message thread.
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The processor must drop its pointer to the active editor before the editor is destroyed.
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

    if (portWriter != nullptr)
        portWriter->forwardChanges();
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
    // Converting to the editor's coordinates undoes its scale: at a factor of 2, a 1600 by 1000
    // window asks for an 800 by 500 editor.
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

    // Also done when the host offers no resize feature; resized sets the flag, so this sends no
    // second request.
    setSize (bounds.getWidth(), bounds.getHeight());
}
