#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PanelLayout.h"
#include "PanelScene.h"
#include "ParameterBindings.h"
#include "PeakLED.h"
#include "PluginProcessor.h"
#include "ScaledPanel.h"
#include "Velorina_Knob.h"
#include "WindowShape.h"

#include <array>

// The plug-in's window: a raster front panel with five filmstrip knobs, a clip LED, buttons and
// the oversampling selector, laid out in the panel's 900 x 1573 design space and scaled to the
// window. A 41 ms timer brings the processor's levels to the tubes and the LED, and the parameters'
// values, as the host changes them, to the controls.
class VelorinaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Slider::Listener,
                                     public juce::Button::Listener,
                                     public juce::Timer
{
public:
    explicit VelorinaAudioProcessorEditor (VelorinaAudioProcessor& p);
    ~VelorinaAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    static constexpr int numKnobs = 5;
    static constexpr int numTubeFrames = PanelScene::numTubeFrames;

    // The tube frame for a tube level: 0 below 1, then one frame per unit up to the last; -1 (no
    // tube) for a level that is not a number.
    static int tubeFrameIndex (float level) noexcept;

    // The five star buttons in member order; the renderer's screenshots switch them.
    std::array<juce::ImageButton*, 5> starButtons() noexcept;

private:
    //==============================================================================
    VelorinaAudioProcessor& audioProcessor;

    Velorina_Knob knobLookAndFeel;
    brightmoss_PeakLED ledLookAndFeel;

    juce::Slider inputKnob, saturationKnob, intensityKnob, outputKnob, colorKnob;
    juce::Slider clipLed;
    juce::ImageButton autoGainButton;

    juce::Image panelImage, logoImage, onImage, offImage, hexagonImage, infoImage;
    std::array<juce::Image, numTubeFrames> tubeFrames;
    juce::Image x4Image, x8Image, x16Image;
    PanelScene panelScene { panelImage, tubeFrames };

    juce::ImageButton logoButton;
    juce::ImageButton infoButton;
    juce::ImageButton oversamplingButton;
    juce::ImageButton tavrelButton, oskineButton, mirelButton, pellatraButton, dervanButton;

    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    float tubeLevelLeft = 0.0f, tubeLevelRight = 0.0f;
    float infoAlpha = 1.0f, infoAlphaStep = 1.0f;

    juce::ComboBox oversamplingBox { "Combo" };

    std::unique_ptr<ParameterBindings::ComboBoxBinding> oversamplingBinding;
    // In the order of knobs().
    std::array<std::unique_ptr<ParameterBindings::SliderBinding>, numKnobs> knobBindings;
    std::unique_ptr<ParameterBindings::ButtonBinding> autoGainBinding;

    //==============================================================================
    // One row per knob: the parameter it shows, its tooltip and where it sits. Set-up, attachment,
    // value changes and layout all walk these rows.
    struct Knob
    {
        juce::Slider& slider;
        const char* parameterID;
        PanelLayout::Placement placement;

        // Whether a turn writes the control into the processor at once, ahead of the parameter's
        // listener; the colour reaches the processor through its parameter alone.
        bool writesProcessor;

        const char* tooltip;
    };

    // In the order the knobs are stacked on the panel, the lowest first.
    std::array<Knob, numKnobs> knobs() noexcept;

    void setUpKnobs();
    void setUpStarButtons();
    void setUpOversamplingBox();
    void restoreFromProcessorSnapshot();
    void attachControlsToParameters();
    void followParameters();

    // What paint shows of the tubes at the current size and levels: each tube's rectangle, the
    // windows it is seen through and its frame.
    PanelScene::Tubes tubeLayers() const;

    // The panel at the window's current size.
    ScaledPanel scaledPanel() const noexcept;

    // Gives the child the placement's rectangle in the window, its position and size truncated toward zero.
    void placeChild (juce::Component& child, PanelLayout::Placement placement);

    void showOversamplingChoice();
    void showOversamplingFace();
    void repaintWhatTheTickChanged();
    juce::RectangleList<int> tubeRepaintArea (const juce::RectangleList<int>& windows) const;
    juce::Rectangle<int> quoteArea() const;
    void paintText (juce::Graphics& g, PanelLayout::Placement placement, const juce::String& text,
                    juce::Colour colour, double heightPerWidth, int style, juce::Justification justification);
    bool allStarsOn();

    // What the last tick left on the panel, so that the next one repaints only what it changes.
    std::array<int, PanelScene::numTubes> tickedTubeFrames { 0, 0 };
    bool tickedQuoteShown = false;

    // The tests' one way in to the parts above.
    friend struct EditorInternals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorinaAudioProcessorEditor)
};
