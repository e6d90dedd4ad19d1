/*
 * Builds the plugin's editor on a live processor and checks what a user finds on opening it: the
 * controls and their stacking, ranges, texts, images, the values shown and the window size. A
 * shared fixture supplies the processor and helpers that set parameters, run a block of audio and
 * compare the processor's members with its parameters. Tests put an editor on the stack and look
 * inside it through an EditorInternals. Tests of shown values first bring the processor into a
 * state, then open the editor, stop its timer and deliver pending messages before they read
 * anything.
 */
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSizeFile.h"
#include "state/ParameterIDs.h"
#include "support/EditorInternals.h"
#include "support/ExpectedParameters.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The float literal is deliberate to keep: widened to double it is about 0.1000000015, not
    // 0.1, and the exact comparison with the LED's interval would fail against a plain 0.1.
    constexpr double step = 0.1f;

    // GoogleTest constructs a new fixture for each test, so parameter values set in one test do
    // not reach the next.
    class EditorConstructionTest : public ::testing::Test
    {
    protected:
        // Members are built in this order and destroyed in reverse, so the temporary directory
        // exists before the processor and outlives it.
        ScopedTestTempDirectory temp;
        VelorinaAudioProcessor processor;

        // Takes the value in the parameter's own units, such as 50 for intensity, and normalises
        // it because setValueNotifyingHost expects 0 to 1. The id must belong to an existing
        // parameter, since the pointer is used unchecked.
        void setParameter (const char* id, float value)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Reads the value in the parameter's own units, not normalised, so it compares directly
        // with what was given to setParameter.
        float parameter (const char* id)
        {
            return processor.parameters.getRawParameterValue (id)->load();
        }

        // One block, so that the processor's snapshot holds its current members.
        void runOneBlock()
        {
            // Preparation has to come before processBlock, and its maximum block size matches the
            // 256 samples of the buffer below.
            processor.prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> buffer (2, 256);
            // A new AudioBuffer holds undefined samples; clearing it makes the block plain
            // silence.
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        // Checks that the values the processor works with agree with its parameters. The
        // comparisons are exact, so a member that went through a rounding conversion would fail.
        void expectMembersEqualParameters()
        {
            EXPECT_EQ (ProcessorTestSupport::inputDbOf (processor), parameter (ParameterIDs::input));
            // This member is compared as a double; widening a float is exact, so equality still
            // holds without a tolerance.
            EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).saturationAmount.load(), (double) parameter (ParameterIDs::saturation));
            EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).intensityPercent.load(), parameter (ParameterIDs::intensity));
            EXPECT_EQ (ProcessorTestSupport::controlsOf (processor).outputDb.load(), parameter (ParameterIDs::output));
            EXPECT_EQ (ProcessorTestSupport::colorAmountOf (processor), parameter (ParameterIDs::color));
            // The parameter is a float while the member is a flag: anything other than zero counts
            // as on.
            EXPECT_EQ (ProcessorTestSupport::gainCompensationOnOf (processor), parameter (ParameterIDs::gainCompensation) != 0.0f);
        }

        // Arguments follow the order input, saturation, intensity, output, color. EXPECT_DOUBLE_EQ
        // allows a few units in the last place, far less than one knob step.
        static void expectKnobsShow (const EditorInternals& internals, double input, double saturation, double intensity,
                                     double output, double color)
        {
            EXPECT_DOUBLE_EQ (internals.inputKnob.getValue(), input);
            EXPECT_DOUBLE_EQ (internals.saturationKnob.getValue(), saturation);
            EXPECT_DOUBLE_EQ (internals.intensityKnob.getValue(), intensity);
            EXPECT_DOUBLE_EQ (internals.outputKnob.getValue(), output);
            EXPECT_DOUBLE_EQ (internals.colorKnob.getValue(), color);
        }
    };
}

TEST_F (EditorConstructionTest, TheSelectorIsAnInvisibleBoxWithFourChoices)
{
    VelorinaAudioProcessorEditor editor (processor);
    EditorInternals internals (editor);
    auto& box = internals.oversamplingBox;

    EXPECT_EQ (box.getName(), "Combo");
    EXPECT_FALSE (box.isTextEditable());
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centred));

    // clang-format off
    const std::pair<int, const char*> items[] { { 1, "Oversampling Off" }, { 2, "X4 Oversampling" },
                                                { 3, "X8 Oversampling" }, { 4, "X16 Oversampling" } };
    // clang-format on
    ASSERT_EQ (box.getNumItems(), 4);

    // Indices start at 0 but item IDs at 1, because JUCE keeps ID 0 for "nothing selected". Index
    // 2, for example, is ID 3, "X8 Oversampling".
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (box.getItemId (i), items[i].first);
        EXPECT_EQ (box.getItemText (i), items[i].second);
    }

    // An alpha of 00 makes these colours fully transparent. This is what hides the box; the
    // component itself remains visible to JUCE, as the test of the children checks.
    for (int id : { (int) juce::ComboBox::backgroundColourId, (int) juce::ComboBox::buttonColourId,
                    (int) juce::ComboBox::outlineColourId, (int) juce::ComboBox::textColourId,
                    (int) juce::PopupMenu::backgroundColourId })
        EXPECT_EQ (box.findColour (id), juce::Colour (0x00ffffff));

    // The arrow is the exception: alpha ff makes it opaque dark grey.
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xff343434));
}

TEST_F (EditorConstructionTest, ChildrenLieInTheOrderTheyWereAdded)
{
    VelorinaAudioProcessorEditor editor (processor);
    EditorInternals internals (editor);

    // Listed from back to front, since JUCE draws later children over earlier ones. The
    // transparent selector box comes after its button, so it lies in front of it. Changing the
    // order of the addAndMakeVisible calls in the editor changes this list.
    const juce::Component* expected[] {
        &internals.infoButton,
        &internals.logoButton,
        &internals.autoGainButton,
        &internals.colorKnob,
        &internals.inputKnob,
        &internals.saturationKnob,
        &internals.intensityKnob,
        &internals.outputKnob,
        &internals.clipLed,
        &internals.tavrelButton,
        &internals.oskineButton,
        &internals.mirelButton,
        &internals.pellatraButton,
        &internals.dervanButton,
        &internals.oversamplingButton,
        &internals.oversamplingBox,
    };

    std::vector<const juce::Component*> controls;

    // The resize corner is a child too but not one of the plugin's controls, so it is left out
    // here and checked separately at the end.
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            controls.push_back (child);

    // Must be an ASSERT: the loop below indexes expected by the size of controls, and a surplus
    // child would read past its end.
    ASSERT_EQ (controls.size(), std::size (expected));

    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ (controls[i], expected[i]) << "child " << i;
        EXPECT_TRUE (controls[i]->isVisible()) << "child " << i;
    }

    // The host's resize corner stays above everything.
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor.getChildren().getLast()), nullptr);
}

TEST_F (EditorConstructionTest, KnobsCarryTheirParametersRangesTextsAndTooltips)
{
    VelorinaAudioProcessorEditor editor (processor);
    EditorInternals internals (editor);

    // Holds a reference to the knob, so the editor must outlive the table.
    struct Expected
    {
        juce::Slider& knob;
        const char* parameterID;
        double sampleValue;
        const char* popupText;
        const char* tooltip;
    };

    const Expected knobs[] {
        // clang-format off
        { internals.inputKnob,      ParameterIDs::input,      -3.5, "-3.5 dB", "Adjusts the input gain before saturation" },
        { internals.saturationKnob, ParameterIDs::saturation,  4.0, "4.0",     "Sets the amount of saturation" },
        { internals.intensityKnob,  ParameterIDs::intensity,  50.0, "50 %",    "Sets dry/wet amount." },
        { internals.outputKnob,     ParameterIDs::output,      6.2, "6.2 dB",  "Sets the out signals gain" },
        { internals.colorKnob,      ParameterIDs::color,       2.5, "2.5",     "Sets the internal filter surrounding the Saturation algorythm to shape the saturated signal" },
        // clang-format on
    };

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.tooltip);
        // The result is dereferenced at once, so each ID in the table above needs an entry among
        // the expected parameters.
        const auto& range = *findExpectedParameter (k.parameterID);
        EXPECT_EQ (k.knob.getMinimum(), range.minimum);
        EXPECT_EQ (k.knob.getMaximum(), range.maximum);
        EXPECT_EQ (k.knob.getInterval(), range.step);
        // Only formats the given number and does not move the knob. Intensity shows no decimals
        // (50.0 gives "50 %"), while the others keep one (4.0 gives "4.0").
        EXPECT_EQ (k.knob.getTextFromValue (k.sampleValue), k.popupText);
        EXPECT_EQ (k.knob.getTooltip(), k.tooltip);
        EXPECT_EQ (k.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (k.knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // Compares addresses: the knobs must share this one look-and-feel object, not merely one
        // of the same type.
        EXPECT_EQ (&k.knob.getLookAndFeel(), &internals.knobLookAndFeel);
    }

    // The LED is a slider as well, but its limits are written out here instead of being looked up
    // by parameter ID.
    EXPECT_EQ (internals.clipLed.getMinimum(), -6.0);
    EXPECT_EQ (internals.clipLed.getMaximum(), 6.0);
    EXPECT_EQ (internals.clipLed.getInterval(), step);
    EXPECT_EQ (internals.clipLed.getTooltip(), "Clip LED when output is driven to hot");
    EXPECT_EQ (&internals.clipLed.getLookAndFeel(), &internals.ledLookAndFeel);
}

TEST_F (EditorConstructionTest, ImageButtonsToggleAndShowTheirFaces)
{
    VelorinaAudioProcessorEditor editor (processor);
    EditorInternals internals (editor);

    struct Faces
    {
        juce::ImageButton& button;
        juce::Image normal, over, down;
        const char* tooltip;
    };

    // The auto gain button is the one row with an empty over image and with different normal and
    // down images, so its face changes when toggled. The other rows use one image for all three
    // states.
    const Faces buttons[] {
        // clang-format off
        { internals.autoGainButton,     internals.offImage,     {},                  internals.onImage,      "Turns on/off AutoGainCompensation. This adds gain to the output to compensate the gain loss when saturation is applied" },
        { internals.logoButton,         internals.logoImage,    internals.logoImage,    internals.logoImage,    "Get more info here" },
        { internals.infoButton,         internals.infoImage,    internals.infoImage,    internals.infoImage,    "" },
        { internals.tavrelButton,       internals.hexagonImage, internals.hexagonImage, internals.hexagonImage, "Tavrel" },
        { internals.oskineButton,       internals.hexagonImage, internals.hexagonImage, internals.hexagonImage, "Oskine" },
        { internals.mirelButton,        internals.hexagonImage, internals.hexagonImage, internals.hexagonImage, "Mirel" },
        { internals.pellatraButton,     internals.hexagonImage, internals.hexagonImage, internals.hexagonImage, "Pellatra" },
        { internals.dervanButton,       internals.hexagonImage, internals.hexagonImage, internals.hexagonImage, "Dervan" },
        // clang-format on
    };

    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.button.getTooltip());
        EXPECT_TRUE (b.button.getClickingTogglesState());
        EXPECT_FALSE (b.button.getToggleState());
        // Equality of juce::Image means sharing the same pixel data, so a separate copy with
        // identical pixels would fail.
        EXPECT_EQ (b.button.getNormalImage(), b.normal);
        EXPECT_EQ (b.button.getDownImage(), b.down);
        EXPECT_EQ (b.button.getTooltip(), b.tooltip);

        // An empty over image falls back to the normal one.
        EXPECT_EQ (b.button.getOverImage(), b.over.isValid() ? b.over : b.normal);
    }

    // The selector's face shows the choice from the start, toggled on so that it is drawn in white.
    EXPECT_TRUE (internals.oversamplingButton.getClickingTogglesState());
    EXPECT_TRUE (internals.oversamplingButton.getToggleState());
    EXPECT_EQ (internals.oversamplingButton.getDownImage(), internals.offImage);
}

// Every value set here differs from the default, so a control that kept its default would be
// noticed.
TEST_F (EditorConstructionTest, ReopeningShowsTheValuesTheProcessorRanWith)
{
    setParameter (ParameterIDs::saturation, 4.0f);
    setParameter (ParameterIDs::intensity, 50.0f);
    setParameter (ParameterIDs::output, -3.5f);
    setParameter (ParameterIDs::input, 2.0f);
    setParameter (ParameterIDs::color, 7.5f);
    setParameter (ParameterIDs::gainCompensation, 1.0f);
    setParameter (ParameterIDs::oversampling, 3.0f);
    runOneBlock();

    // The second pass shows that opening and closing an editor leaves the processor's values
    // unchanged.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        VelorinaAudioProcessorEditor editor (processor);
        EditorInternals internals (editor);
        // With the timer stopped, no periodic update can alter the controls between the checks;
        // messages already queued are then handled before anything is read.
        editor.stopTimer();
        deliverPendingMessages();

        expectKnobsShow (internals, 2.0, 4.0, 50.0, -3.5, 7.5);
        EXPECT_TRUE (internals.autoGainButton.getToggleState());
        EXPECT_EQ (internals.oversamplingBox.getSelectedId(), 3);
        EXPECT_EQ (parameter (ParameterIDs::oversampling), 3.0f);
        EXPECT_EQ (processor.getOversamplingChoice(), 3.0f);
        expectMembersEqualParameters();
    }
}

// No block runs here, so the editor opens on a processor that has not yet processed audio.
TEST_F (EditorConstructionTest, BeforeTheFirstBlockTheEditorShowsTheDefaults)
{
    VelorinaAudioProcessorEditor editor (processor);
    EditorInternals internals (editor);
    editor.stopTimer();
    deliverPendingMessages();

    expectKnobsShow (internals, 0.0, 1.0, 0.0, 0.0, 1.0);
    EXPECT_FALSE (internals.autoGainButton.getToggleState());
    EXPECT_EQ (internals.oversamplingBox.getSelectedId(), 1);
    EXPECT_EQ (internals.oversamplingBox.getText(), "Oversampling Off");
    expectMembersEqualParameters();
}

TEST_F (EditorConstructionTest, ARestoredStateIsNotOverwrittenByAnOlderSnapshot)
{
    runOneBlock();   // the snapshot now holds the defaults

    {
        // A second processor produces the state, so the fixture's own processor meets these values
        // only through setStateInformation. The scope ends its life before the editor opens.
        VelorinaAudioProcessor other;
        auto* saturation = other.parameters.getParameter (ParameterIDs::saturation);
        saturation->setValueNotifyingHost (saturation->convertTo0to1 (7.0f));
        auto* intensity = other.parameters.getParameter (ParameterIDs::intensity);
        intensity->setValueNotifyingHost (intensity->convertTo0to1 (80.0f));
        auto* oversampling = other.parameters.getParameter (ParameterIDs::oversampling);
        oversampling->setValueNotifyingHost (oversampling->convertTo0to1 (4.0f));

        juce::MemoryBlock state;
        other.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    // No block has run since the restore, so the snapshot is still the older one: saturation 1
    // there against 7 in the parameters. The restored values must win.
    VelorinaAudioProcessorEditor editor (processor);
    EditorInternals internals (editor);
    editor.stopTimer();
    deliverPendingMessages();

    EXPECT_EQ (parameter (ParameterIDs::saturation), 7.0f);
    EXPECT_EQ (parameter (ParameterIDs::intensity), 80.0f);
    EXPECT_EQ (parameter (ParameterIDs::oversampling), 4.0f);
    // Input, output and color were left alone in the other processor, so they appear at their
    // defaults of 0, 0 and 1.
    expectKnobsShow (internals, 0.0, 7.0, 80.0, 0.0, 1.0);
    EXPECT_EQ (internals.oversamplingBox.getSelectedId(), 4);
    expectMembersEqualParameters();
}

TEST_F (EditorConstructionTest, OpensAtTheSavedSizeWithinTheLimitsAndTheAspectRatio)
{
    struct Case
    {
        const char* name;
        juce::String file;                   // empty: no file
        int expectedWidth, expectedHeight;   // 0: only limits and ratio are checked
    };

    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<velorinaConfig>\n";
    const juce::String footer = "</velorinaConfig>\n";

    // Unreadable and negative sizes end at the minimum of 300 x 524, and a missing file gives 600
    // x 1048. Where the expected size is 0, the exact result is left open.
    const Case cases[] {
        { "saved 600 x 1048", header + "<width width=\"600\"/><height height=\"1048\"/>" + footer, 600, 1048 },
        { "saved 2000 x 2000", header + "<width width=\"2000\"/><height height=\"2000\"/>" + footer, 0, 0 },
        { "height given first", header + "<size height=\"1048\" width=\"600\"/>" + footer, 0, 0 },
        { "not a number", header + "<width width=\"abc\"/><height height=\"abc\"/>" + footer, 300, 524 },
        { "negative", header + "<width width=\"-600\"/><height height=\"-1048\"/>" + footer, 300, 524 },
        { "huge", header + "<width width=\"99999999999\"/><height height=\"99999999999\"/>" + footer, 0, 0 },
        { "no file", {}, 600, 1048 },
    };

    const auto file = WindowSizeFile::location();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each editor leaves its size in this file, so without the deletion the "no file" case
        // would read what the case before it saved.
        file.deleteFile();

        if (c.file.isNotEmpty())
            writeWindowSizeFile (c.file);

        // The file has to be in place first, because the size is settled while the editor is
        // constructed.
        VelorinaAudioProcessorEditor editor (processor);
        const auto width = editor.getWidth(), height = editor.getHeight();

        EXPECT_GE (width, 300);
        EXPECT_LE (width, 900);
        EXPECT_GE (height, 524);
        EXPECT_LE (height, 1573);
        // Width and height are whole pixels, so the ratio can only be met to within about half a
        // pixel on each side. At 900 x 1573 the ratio is about 0.57216, off by 0.00034, and the
        // tolerance is about 0.00087.
        EXPECT_NEAR ((double) width / (double) height, 0.5725, 0.5 / height + 0.5 / width);

        if (c.expectedWidth > 0)
        {
            EXPECT_EQ (width, c.expectedWidth);
            EXPECT_EQ (height, c.expectedHeight);
        }

        // Whatever it opened at is what the file now holds.
        auto savedWidth = 0.0f, savedHeight = 0.0f;
        // Read while the editor is still open, so the size must have been saved on opening, not on
        // closing. If nothing is read, the zeros remain and the comparisons fail.
        WindowSizeFile::read (file, savedWidth, savedHeight);
        EXPECT_EQ (savedWidth, (float) width);
        EXPECT_EQ (savedHeight, (float) height);
    }
}
