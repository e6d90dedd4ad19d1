#include "EditorTestSupport.h"
#include "PluginEditor.h"
#include "WindowSizeFile.h"

#include <gtest/gtest.h>

// The editor in a real window on a display (run under xvfb-run): opened, resized and closed the
// way a host does it, and reopened at the size it was left at.
namespace
{
    // Runs the message loop for a while so that the window system's events arrive.
    void runMessageLoopFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            deliverPendingMessages();
            juce::Thread::sleep (5);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> openWindow (VelorinaAudioProcessor& processor)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        editor->toFront (true);   // the focused window, as after the user's click on it
        runMessageLoopFor (200);
        return editor;
    }

    void closeWindow (VelorinaAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    class EditorWindowTest  : public ::testing::Test
    {
    protected:
        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;
    };
}

TEST_F (EditorWindowTest, ReopensAtTheSizeTheHostLeftItAt)
{
    auto editor = openWindow (processor);
    ASSERT_NE (dynamic_cast<VelorinaAudioProcessorEditor*> (editor.get()), nullptr);
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_TRUE (editor->isShowing());

    // A host asks for sizes through the editor's constrainer.
    for (auto size : { juce::Rectangle<int> (0, 0, 2000, 2000), { 0, 0, 100, 100 }, { 0, 0, 450, 786 } })
    {
        editor->setBoundsConstrained (size);
        runMessageLoopFor (50);
        EXPECT_LE (editor->getWidth(), 900);
        EXPECT_GE (editor->getWidth(), 300);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 0.5725, 0.005);
        EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), editor->getWidth());
    }

    editor->setBoundsConstrained ({ 0, 0, 600, 1048 });
    runMessageLoopFor (100);
    ASSERT_EQ (editor->getBounds().getWidth(), 600);
    ASSERT_EQ (editor->getBounds().getHeight(), 1048);

    closeWindow (processor, editor);

    auto savedWidth = 0.0f, savedHeight = 0.0f;
    WindowSizeFile::read (WindowSizeFile::location(), savedWidth, savedHeight);
    EXPECT_EQ (savedWidth, 600.0f);
    EXPECT_EQ (savedHeight, 1048.0f);

    auto reopened = openWindow (processor);
    EXPECT_EQ (reopened->getWidth(), 600);
    EXPECT_EQ (reopened->getHeight(), 1048);
    EXPECT_EQ (reopened->getPeer()->getBounds().getWidth(), 600);
    closeWindow (processor, reopened);
}

TEST_F (EditorWindowTest, TooltipsAppearOnlyWhileTheInformationButtonIsOn)
{
    auto window = openWindow (processor);
    auto& editor = dynamic_cast<VelorinaAudioProcessorEditor&> (*window);
    auto& tooltips = editor.tooltipWindow;

    const auto knobCentre = editor.saturationKnob.getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (knobCentre);
    runMessageLoopFor (800);
    EXPECT_FALSE (tooltips.isVisible());

    editor.infoButton.triggerClick();

    for (int wait = 0; wait < 100 && ! tooltips.isVisible(); ++wait)
    {
        juce::Desktop::setMousePosition (knobCentre);
        runMessageLoopFor (20);
    }

    EXPECT_TRUE (tooltips.isVisible());
    EXPECT_EQ (tooltips.getTipFor (editor.saturationKnob), "Sets the amount of saturation");

    closeWindow (processor, window);
}
