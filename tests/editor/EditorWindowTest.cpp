#include "EditorTestSupport.h"
#include "WindowPixels.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSizeFile.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"

#include <gtest/gtest.h>

#include <functional>

// The editor in a real window on a display (run under xvfb-run): opened, resized and closed the
// way a host does it, reopened at the size it was left at, and what the display shows of it.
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

    // Runs the message loop until the condition holds, for at most the given time.
    bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            runMessageLoopFor (5);
        }

        return true;
    }

    // What a window's component asks to have repainted, its children's requests included: a
    // component on the desktop tells its cached image of every repaint it asks for, and never lets
    // it paint. The window system's own requests go to the window directly: an expose, such as the
    // one that maps the window, which JUCE reads only when a later event arrives and then repaints
    // whole, on a busy machine well after the window first showed.
    class RepaintRequests : public juce::CachedComponentImage
    {
    public:
        explicit RepaintRequests (juce::Component& c) : component (c) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
        void releaseResources() override {}

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            largest = juce::jmax (largest, area.getWidth() * area.getHeight());

            if (area.getWidth() * area.getHeight() > 1)
                larger << area.toString() << "; ";

            return true;
        }

        void clear()
        {
            largest = 0;
            larger.clear();
        }

        int largest = 0;       // in pixels
        juce::String larger;   // the requests of more than one pixel, for the failure message

    private:
        juce::Component& component;
    };

    class TickCountingEditor : public VelorinaAudioProcessorEditor
    {
    public:
        using VelorinaAudioProcessorEditor::VelorinaAudioProcessorEditor;

        void timerCallback() override
        {
            ++ticks;
            VelorinaAudioProcessorEditor::timerCallback();
        }

        int ticks = 0;
    };

    // The window's pixels against a full repaint of the editor into an image, once the repaints the
    // last change asked for have reached the display: the number of pixels that differ.
    int pixelsDifferingFromAFullRepaint (juce::AudioProcessorEditor& editor, const WindowPixels& screen)
    {
        constexpr int attempts = 40;
        auto differing = -1;

        for (int attempt = 0; attempt < attempts && differing != 0; ++attempt)
        {
            runMessageLoopFor (25);
            editor.getPeer()->performAnyPendingRepaintsNow();

            juce::Image fullRepaint (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (fullRepaint);
                editor.paintEntireComponent (g, true);
            }

            const auto shown = screen.read (*editor.getPeer());

            if (shown.size() != (size_t) (editor.getWidth() * editor.getHeight()))
                continue;

            // The window holds the premultiplied colours of the repaint, over black where the editor is transparent.
            const juce::Image::BitmapData expected (fullRepaint, juce::Image::BitmapData::readOnly);
            differing = 0;

            for (int y = 0; y < editor.getHeight(); ++y)
            {
                for (int x = 0; x < editor.getWidth(); ++x)
                {
                    const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (expected.getPixelPointer (x, y));
                    const auto colour = ((juce::uint32) pixel->getRed() << 16) | ((juce::uint32) pixel->getGreen() << 8) | pixel->getBlue();
                    differing += shown[(size_t) (y * editor.getWidth() + x)] != colour ? 1 : 0;
                }
            }
        }

        return differing;
    }

    void runBlock (VelorinaAudioProcessor& processor, float leftPeak, float rightPeak, int numBlocks = 1)
    {
        constexpr int blockSize = 480;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), leftPeak, blockSize);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (1), rightPeak, blockSize);
            processor.processBlock (buffer, midi);
        }
    }

    void setParameter (VelorinaAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    class EditorWindowTest : public ::testing::Test
    {
    protected:
        // Every test opens its windows with the pointer away from them (in the screen's far corner),
        // wherever the test before left it: a window that opens under the pointer gets its hover
        // and crossing events late on a busy machine, and they repaint what the test did not change.
        EditorWindowTest() { juce::Desktop::setMousePosition ({ 1279, 1699 }); }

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
    EditorInternals internals (editor);
    auto& tooltips = internals.tooltipWindow;

    const auto knobCentre = internals.saturationKnob.getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (knobCentre);
    runMessageLoopFor (800);
    EXPECT_FALSE (tooltips.isVisible());

    internals.infoButton.triggerClick();

    // The pointer rests on the knob as a hand rests, a pixel to and fro: the display reports only
    // moves, and JUCE may hold one it has read until the next arrives.
    for (int wait = 0; wait < 100 && ! tooltips.isVisible(); ++wait)
    {
        juce::Desktop::setMousePosition (knobCentre + juce::Point<int> (wait % 2, 0));
        runMessageLoopFor (20);
    }

    const auto* underPointer = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    EXPECT_TRUE (tooltips.isVisible()) << "the pointer is over " << (underPointer == &internals.saturationKnob ? "the knob" : "something else");
    EXPECT_EQ (tooltips.getTipFor (internals.saturationKnob), "Sets the amount of saturation");

    closeWindow (processor, window);
}

TEST_F (EditorWindowTest, AWindowWithNothingChangingRepaintsOnlyItsHeartbeat)
{
    // Counted in ticks, not in time, so that a busy machine sees the same ticks as an idle one.
    constexpr int ticksToSettle = 3, ticksPerSecond = 24, timeoutMs = 30000;

    TickCountingEditor editor (processor);
    auto* requests = new RepaintRequests (editor);
    editor.setCachedComponentImage (requests);
    editor.addToDesktop (juce::ComponentPeer::windowIsResizable);
    editor.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.ticks >= ticksToSettle; }, timeoutMs));

    // A second of ticks asks for nothing but the one pixel that keeps the display's events flowing.
    requests->clear();
    const auto settled = editor.ticks;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.ticks >= settled + ticksPerSecond; }, timeoutMs));
    EXPECT_EQ (requests->largest, 1) << requests->larger;

    processor.editorBeingDeleted (&editor);
}

TEST_F (EditorWindowTest, AfterEveryTickTheWindowShowsWhatAFullRepaintDraws)
{
    auto window = openWindow (processor);
    auto& editor = dynamic_cast<VelorinaAudioProcessorEditor&> (*window);
    EditorInternals internals (editor);
    editor.stopTimer();   // ticks are driven by hand
    const WindowPixels screen;
    int step = 0;

    auto tickAndCompare = [&] (const juce::String& what) {
        editor.timerCallback();
        SCOPED_TRACE ("step " + juce::String (++step) + ": " + what + " at " + editor.getBounds().toString());
        EXPECT_EQ (pixelsDifferingFromAFullRepaint (editor, screen), 0);
    };

    tickAndCompare ("opened");

    // The knobs follow their parameters on the next tick, and are repainted with its heartbeat.
    processor.prepareToPlay (48000.0, 480);
    setParameter (processor, ParameterIDs::saturation, 10.0f);   // tube frames 1 to 15 for inputs of -14 to 0 dBFS
    setParameter (processor, ParameterIDs::output, 6.0f);        // the clip LED across its scale on the way
    tickAndCompare ("saturation and output turned up");

    for (int levelDb = -16; levelDb <= 1; ++levelDb)
    {
        runBlock (processor, juce::Decibels::decibelsToGain ((float) levelDb), juce::Decibels::decibelsToGain ((float) levelDb - 3.0f));
        tickAndCompare ("input rising to " + juce::String (levelDb) + " dBFS");
    }

    for (int fall = 0; fall < 20; ++fall)
    {
        runBlock (processor, 0.0f, 0.0f, 5);   // 50 ms of silence: the meters fall
        tickAndCompare ("input falling");
    }

    internals.infoButton.setToggleState (true, juce::sendNotification);

    for (int pulse = 0; pulse < 5; ++pulse)
        tickAndCompare ("information pulse");

    internals.infoButton.setToggleState (false, juce::sendNotification);
    tickAndCompare ("information off");

    for (auto* star : editor.starButtons())
    {
        star->setToggleState (true, juce::sendNotification);
        tickAndCompare ("star " + star->getTooltip() + " on");
    }

    internals.mirelButton.setToggleState (false, juce::sendNotification);
    tickAndCompare ("a star off again");

    internals.oversamplingBox.setSelectedId (3, juce::sendNotificationSync);
    tickAndCompare ("eight times chosen");

    for (auto size : { juce::Point<int> { 900, 1572 }, juce::Point<int> { 300, 524 }, juce::Point<int> { 600, 1048 } })
    {
        editor.setSize (size.x, size.y);
        runMessageLoopFor (100);
        runBlock (processor, 0.5f, 0.25f);
        tickAndCompare ("resized");
    }

    closeWindow (processor, window);
}
