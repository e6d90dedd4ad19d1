#pragma once

#include "editor/PluginEditor.h"

// The tests' one way in to the editor's private parts, so that a change inside the editor changes
// this file and not every test: one editor's members under their own names, taken where the
// editor is made and valid while it lives.
struct EditorInternals
{
    using Editor = VelorinaAudioProcessorEditor;

    explicit EditorInternals (Editor& e) noexcept
        : editor (e),
          knobLookAndFeel (e.knobLookAndFeel),
          ledLookAndFeel (e.ledLookAndFeel),
          inputKnob (e.inputKnob),
          saturationKnob (e.saturationKnob),
          intensityKnob (e.intensityKnob),
          outputKnob (e.outputKnob),
          colorKnob (e.colorKnob),
          clipLed (e.clipLed),
          autoGainButton (e.autoGainButton),
          logoButton (e.logoButton),
          infoButton (e.infoButton),
          oversamplingButton (e.oversamplingButton),
          tavrelButton (e.tavrelButton),
          oskineButton (e.oskineButton),
          mirelButton (e.mirelButton),
          pellatraButton (e.pellatraButton),
          dervanButton (e.dervanButton),
          oversamplingBox (e.oversamplingBox),
          tooltipWindow (e.tooltipWindow),
          panelImage (e.panelImage),
          logoImage (e.logoImage),
          onImage (e.onImage),
          offImage (e.offImage),
          hexagonImage (e.hexagonImage),
          infoImage (e.infoImage),
          x4Image (e.x4Image),
          x8Image (e.x8Image),
          x16Image (e.x16Image),
          tubeFrames (e.tubeFrames),
          tubeLevelLeft (e.tubeLevelLeft),
          tubeLevelRight (e.tubeLevelRight),
          infoAlpha (e.infoAlpha),
          infoAlphaStep (e.infoAlphaStep)
    {
    }

    PanelScene::Tubes tubeLayers() { return editor.tubeLayers(); }

    Editor& editor;

    Velorina_Knob& knobLookAndFeel;
    brightmoss_PeakLED& ledLookAndFeel;

    juce::Slider &inputKnob, &saturationKnob, &intensityKnob, &outputKnob, &colorKnob, &clipLed;
    juce::ImageButton &autoGainButton, &logoButton, &infoButton, &oversamplingButton;
    juce::ImageButton &tavrelButton, &oskineButton, &mirelButton, &pellatraButton, &dervanButton;
    juce::ComboBox& oversamplingBox;
    juce::TooltipWindow& tooltipWindow;

    const juce::Image &panelImage, &logoImage, &onImage, &offImage, &hexagonImage, &infoImage;
    const juce::Image &x4Image, &x8Image, &x16Image;
    const std::array<juce::Image, Editor::numTubeFrames>& tubeFrames;

    // What the timer computes and painting shows; tests set the levels to paint given tubes.
    float &tubeLevelLeft, &tubeLevelRight;
    const float &infoAlpha, &infoAlphaStep;
};
