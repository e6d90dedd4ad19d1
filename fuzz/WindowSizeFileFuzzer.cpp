// Arbitrary contents of the window-size file: a new editor must read them without harm and open
// inside its size limits.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSizeFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::initialiseJuce();
    static const auto scratch = FuzzSupport::makeScratchFolder ("window-size");
    static VelorinaAudioProcessor processor;

    WindowSizeFile::location().replaceWithData (data, size);

    {
        VelorinaAudioProcessorEditor editor (processor);
        FuzzSupport::require (editor.getWidth() >= 300 && editor.getWidth() <= 900, "the editor's width lies within its limits");
        FuzzSupport::require (editor.getHeight() >= 524 && editor.getHeight() <= 1573, "the editor's height lies within its limits");
    }

    FuzzSupport::deliverPendingMessages();
    return 0;
}
