#include "PluginEditor.h"

#include "Artwork.h"
#include "WindowSizeFile.h"
#include "state/OversamplingChoices.h"
#include "state/ParameterIDs.h"

#include <cmath>

namespace
{
    // The clip LED's scale in dB, in the single-precision steps of 0.1 that the knobs have too.
    constexpr double clipLedMinimumDb = -6.0, clipLedMaximumDb = 6.0;
    constexpr double clipLedStepDb = 0.1f;

    constexpr int timerIntervalMs = 41;
    constexpr int tooltipsOffDelayMs = 10000000;
    constexpr int tooltipsOnDelayMs = 10;
    constexpr int popupHoverTimeoutMs = 1000;
    constexpr float infoAlphaIncrement = 0.03f;
    constexpr double tubeLevelPerSaturation = 1.5;

    const juce::Colour darkGrey { 0xff303030 };
    const juce::Colour selectorArrowColour { 0xff343434 };

    const juce::String quote { "\"DON`T PANIC\"" };
    const juce::String attribution { "- Douglas Adams" };

    void setFaces (juce::ImageButton& button,
                   const juce::Image& normal, float normalOpacity, juce::Colour normalOverlay,
                   const juce::Image& over, float overOpacity, juce::Colour overOverlay,
                   const juce::Image& down, float downOpacity, juce::Colour downOverlay)
    {
        button.setImages (false, true, true,
                          normal, normalOpacity, normalOverlay,
                          over, overOpacity, overOverlay,
                          down, downOpacity, downOverlay,
                          0.0f);
    }

    void makeToggle (juce::ImageButton& button, juce::Button::Listener* listener)
    {
        button.addListener (listener);
        button.setClickingTogglesState (true);
    }

    void makeRotary (juce::Slider& slider, juce::LookAndFeel& lookAndFeel,
                     double minimum, double maximum, double interval)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 100, 25);
        slider.setRange (minimum, maximum, interval);
    }

    std::array<juce::Image, VelorinaAudioProcessorEditor::numTubeFrames> loadTubeFrames()
    {
        std::array<juce::Image, VelorinaAudioProcessorEditor::numTubeFrames> frames;

        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = Artwork::load (Artwork::tubeFrame ((int) i));

        return frames;
    }
}

//==============================================================================
VelorinaAudioProcessorEditor::VelorinaAudioProcessorEditor (VelorinaAudioProcessor& p)
    : AudioProcessorEditor (&p),
      audioProcessor (p),
      panelImage (Artwork::load (Artwork::panel())),
      logoImage (Artwork::load (Artwork::logo())),
      onImage (Artwork::load (Artwork::on())),
      offImage (Artwork::load (Artwork::off())),
      hexagonImage (Artwork::load (Artwork::hexagon())),
      infoImage (Artwork::load (Artwork::info())),
      tubeFrames (loadTubeFrames()),
      x4Image (Artwork::load (Artwork::x4())),
      x8Image (Artwork::load (Artwork::x8())),
      x16Image (Artwork::load (Artwork::x16()))
{
    // Without a saved size the window opens at 600 x 1048.
    auto savedWidth = 600.0f, savedHeight = 1048.0f;
    WindowSizeFile::read (WindowSizeFile::location(), savedWidth, savedHeight);
    setSize ((int) savedWidth, (int) savedHeight);
    setResizable (true, true);
    // The constrainer has always held the ratio in single precision, and its rounding of the
    // other side differs at a few heights (600, 1400) from that of the exact ratio.
    getConstrainer()->setFixedAspectRatio ((float) WindowShape::aspectRatio);
    setResizeLimits (WindowShape::minimumWidth, WindowShape::minimumHeight, WindowShape::maximumWidth, WindowShape::maximumHeight);

    tooltipWindow.setMillisecondsBeforeTipAppears (tooltipsOffDelayMs);

    makeToggle (infoButton, this);
    setFaces (infoButton, infoImage, 1.0f, juce::Colours::black,
              infoImage, 1.0f, juce::Colours::white,
              infoImage, 1.0f, juce::Colours::white);
    addAndMakeVisible (infoButton);

    logoButton.setTooltip ("Get more info here");
    makeToggle (logoButton, this);
    setFaces (logoButton, logoImage, 1.0f, darkGrey,
              logoImage, 1.0f, juce::Colours::white,
              logoImage, 1.0f, juce::Colours::white);
    addAndMakeVisible (logoButton);

    makeRotary (clipLed, ledLookAndFeel, clipLedMinimumDb, clipLedMaximumDb, clipLedStepDb);
    clipLed.setTooltip ("Clip LED when output is driven to hot");
    clipLed.addListener (this);

    setUpKnobs();

    makeToggle (autoGainButton, this);
    setFaces (autoGainButton, offImage, 1.0f, juce::Colours::white,
              {}, 1.0f, juce::Colours::white,
              onImage, 1.0f, juce::Colours::white);
    addAndMakeVisible (autoGainButton);
    autoGainButton.setTooltip ("Turns on/off AutoGainCompensation. This adds gain to the output to compensate the gain loss when saturation is applied");

    for (const auto& knob : knobs())
        addAndMakeVisible (knob.slider);

    addAndMakeVisible (clipLed);

    setUpStarButtons();

    oversamplingBinding = std::make_unique<ParameterBindings::ComboBoxBinding> (
        *audioProcessor.parameters.getParameter (ParameterIDs::oversampling), oversamplingBox);

    makeToggle (oversamplingButton, this);
    setFaces (oversamplingButton, offImage, 0.0f, juce::Colours::transparentWhite,
              offImage, 0.0f, juce::Colours::transparentWhite,
              offImage, 1.0f, juce::Colours::white);
    addAndMakeVisible (oversamplingButton);

    setUpOversamplingBox();
    addAndMakeVisible (oversamplingBox);
    oversamplingBox.onChange = [this] { showOversamplingChoice(); };

    restoreFromProcessorSnapshot();
    startTimer (timerIntervalMs);
    oversamplingBox.setSelectedId ((int) audioProcessor.getOversamplingChoice(), juce::sendNotificationAsync);

    attachControlsToParameters();
    showOversamplingFace();
}

VelorinaAudioProcessorEditor::~VelorinaAudioProcessorEditor() = default;

std::array<VelorinaAudioProcessorEditor::Knob, VelorinaAudioProcessorEditor::numKnobs> VelorinaAudioProcessorEditor::knobs() noexcept
{
    // clang-format off
    return { {
        { colorKnob,      ParameterIDs::color,      PanelLayout::colorKnob,      false,
          "Sets the internal filter surrounding the Saturation algorythm to shape the saturated signal" },
        { inputKnob,      ParameterIDs::input,      PanelLayout::inputKnob,      true, "Adjusts the input gain before saturation" },
        { saturationKnob, ParameterIDs::saturation, PanelLayout::saturationKnob, true, "Sets the amount of saturation" },
        { intensityKnob,  ParameterIDs::intensity,  PanelLayout::intensityKnob,  true, "Sets dry/wet amount." },
        { outputKnob,     ParameterIDs::output,     PanelLayout::outputKnob,     true, "Sets the out signals gain" },
    } };
    // clang-format on
}

void VelorinaAudioProcessorEditor::setUpKnobs()
{
    for (const auto& knob : knobs())
    {
        // A knob has its parameter's range from the start, not only once attached, so that the
        // snapshot restored before the attachments lands on the values the parameter allows. The
        // pop-ups show the parameters' own texts, units included, once the knobs are attached.
        const auto range = audioProcessor.parameters.getParameterRange (knob.parameterID);
        makeRotary (knob.slider, knobLookAndFeel, range.start, range.end, range.interval);
        knob.slider.addListener (this);
        knob.slider.setPopupDisplayEnabled (true, false, this, popupHoverTimeoutMs);
        knob.slider.setTooltip (knob.tooltip);
    }
}

void VelorinaAudioProcessorEditor::setUpStarButtons()
{
    const char* names[] { "Tavrel", "Oskine", "Mirel", "Pellatra", "Dervan" };
    auto stars = starButtons();

    for (size_t i = 0; i < stars.size(); ++i)
    {
        makeToggle (*stars[i], this);
        setFaces (*stars[i], hexagonImage, 1.0f, juce::Colours::lightgrey,
                  hexagonImage, 1.0f, juce::Colours::white,
                  hexagonImage, 1.0f, juce::Colours::white);
        stars[i]->setTooltip (names[i]);
        addAndMakeVisible (stars[i]);
    }
}

void VelorinaAudioProcessorEditor::setUpOversamplingBox()
{
    oversamplingBox.setEditableText (false);
    oversamplingBox.setJustificationType (juce::Justification::centred);

    // An item's id is its choice's parameter value.
    for (const auto& choice : OversamplingChoices::choices)
        oversamplingBox.addItem (choice.itemText, static_cast<int> (choice.parameterValue));

    // Only the arrow shows; the face of oversamplingButton beneath tells the choice.
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId,
                     juce::ComboBox::outlineColourId, juce::ComboBox::textColourId })
        oversamplingBox.setColour (id, juce::Colours::transparentWhite);

    oversamplingBox.setColour (juce::ComboBox::arrowColourId, selectorArrowColour);
    oversamplingBox.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
}

void VelorinaAudioProcessorEditor::restoreFromProcessorSnapshot()
{
    const auto& snapshot = audioProcessor.restoreLastBlockControls();

    for (const auto& knob : knobs())
        if (const auto value = snapshot.valueOf (knob.parameterID))
            knob.slider.setValue (*value, juce::sendNotificationAsync);
}

void VelorinaAudioProcessorEditor::attachControlsToParameters()
{
    // The snapshot restored above is as old as the last block; the host may have changed or
    // restored parameters since. Binding the controls last makes the parameters win, so no stale
    // value is sent back to the host, and the processor's members follow the controls again.
    auto& parameters = audioProcessor.parameters;

    const auto rows = knobs();

    for (size_t i = 0; i < rows.size(); ++i)
        knobBindings[i] = std::make_unique<ParameterBindings::SliderBinding> (*parameters.getParameter (rows[i].parameterID), rows[i].slider);

    autoGainBinding = std::make_unique<ParameterBindings::ButtonBinding> (*parameters.getParameter (ParameterIDs::gainCompensation), autoGainButton);

    for (const auto& knob : rows)
        sliderValueChanged (&knob.slider);

    if (auto* choice = parameters.getParameter (ParameterIDs::oversampling))
    {
        // The selection made above is still to be announced; it then matches the parameter.
        const auto lastIndex = oversamplingBox.getNumItems() - 1;
        oversamplingBox.setSelectedItemIndex (juce::roundToInt (choice->getValue() * (float) lastIndex),
                                              juce::dontSendNotification);
        audioProcessor.setOversamplingSelection (choice->convertFrom0to1 (choice->getValue()));
    }
}

std::array<juce::ImageButton*, 5> VelorinaAudioProcessorEditor::starButtons() noexcept
{
    return { &tavrelButton, &oskineButton, &mirelButton, &pellatraButton, &dervanButton };
}

//==============================================================================
ScaledPanel VelorinaAudioProcessorEditor::scaledPanel() const noexcept
{
    return { getWidth(), getHeight() };
}

void VelorinaAudioProcessorEditor::placeChild (juce::Component& child, PanelLayout::Placement placement)
{
    const auto bounds = scaledPanel().place (placement);
    child.setBounds ((int) bounds.getX(), (int) bounds.getY(), (int) bounds.getWidth(), (int) bounds.getHeight());
}

void VelorinaAudioProcessorEditor::resized()
{
    WindowSizeFile::write (WindowSizeFile::location(), getWidth(), getHeight());

    struct Row
    {
        PanelLayout::Placement placement;
        juce::Component& component;
    };

    for (const auto& knob : knobs())
        placeChild (knob.slider, knob.placement);

    const Row rows[] {
        { PanelLayout::oversamplingButton, oversamplingButton },
        { PanelLayout::autoGainButton, autoGainButton },
        { PanelLayout::infoButton, infoButton },
        { PanelLayout::logoButton, logoButton },
        { PanelLayout::clipLed, clipLed },
        { PanelLayout::starButtons[0], tavrelButton },
        { PanelLayout::starButtons[1], oskineButton },
        { PanelLayout::starButtons[2], mirelButton },
        { PanelLayout::starButtons[3], pellatraButton },
        { PanelLayout::starButtons[4], dervanButton },
        { PanelLayout::oversamplingBox, oversamplingBox },
    };

    for (const auto& row : rows)
        placeChild (row.component, row.placement);

    // When the editor changes its own size (its resize corner), JUCE's repaint is cut to the window's
    // former size, and the part newly uncovered would stay blank until something else repaints it.
    repaint();
}

//==============================================================================
void VelorinaAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    for (const auto& knob : knobs())
        if (slider == &knob.slider && knob.writesProcessor)
            audioProcessor.setControl (knob.parameterID, knob.slider.getValue());
}

void VelorinaAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &logoButton)
    {
        juce::URL (VELORINA_PRODUCT_URL).launchInDefaultBrowser();
        logoButton.setToggleState (false, juce::dontSendNotification);
    }

    if (button == &infoButton)
        tooltipWindow.setMillisecondsBeforeTipAppears (infoButton.getToggleState() ? tooltipsOnDelayMs
                                                                                   : tooltipsOffDelayMs);
}

void VelorinaAudioProcessorEditor::followParameters()
{
    for (auto& binding : knobBindings)
        binding->follow();

    autoGainBinding->follow();
    oversamplingBinding->follow();
}

void VelorinaAudioProcessorEditor::timerCallback()
{
    followParameters();

    if (infoButton.getToggleState())
    {
        infoButton.setAlpha (infoAlpha);
        infoAlpha = (float) ((double) infoAlpha + (double) infoAlphaIncrement * (double) infoAlphaStep);

        if (infoAlpha > 1.0f || infoAlpha <= 0.0f)
            infoAlphaStep = -infoAlphaStep;
    }
    else
    {
        infoButton.setAlpha (1.0f);
        infoAlpha = 1.0f;
    }

    const auto saturationLevel = saturationKnob.getValue() * tubeLevelPerSaturation;
    tubeLevelLeft = (float) (saturationLevel + (double) audioProcessor.getInputLevelLeft());
    tubeLevelRight = (float) (saturationLevel + (double) audioProcessor.getInputLevelRight());
    clipLed.setValue (audioProcessor.getOutputLevelLeft(), juce::sendNotificationAsync);

    repaintWhatTheTickChanged();

    // One pixel of the panel that no control covers, repainted on every tick. On X11, JUCE reads the
    // display's events while it waits for a finished paint, and then handles them only when more
    // arrive: with nothing else to paint, a click or the pointer's last move would wait there until
    // the user moves again. This keeps the display talking, at the cost of one pixel.
    // It is the window's first pixel: JUCE paints all that is asked for between two paints in one
    // image that starts at the top left of it all, and a control's scaled image is resampled a
    // little otherwise in an image that starts anywhere else than a full repaint's. JUCE draws and
    // copies only the areas asked for, so the image's wider span costs nothing.
    repaint (0, 0, 1, 1);
}

void VelorinaAudioProcessorEditor::repaintWhatTheTickChanged()
{
    // The clip LED, the information button's pulse and the selector's face repaint themselves when
    // their value, opacity or images change; the tubes and the quote belong to the editor's own paint.
    const auto panel = scaledPanel();
    const int frames[] { tubeFrameIndex (tubeLevelLeft), tubeFrameIndex (tubeLevelRight) };

    for (size_t i = 0; i < std::size (frames); ++i)
    {
        if (frames[i] != tickedTubeFrames[i])
            for (const auto& area : tubeRepaintArea (i == 0 ? panel.placeWindows (PanelLayout::leftTubeWindows)
                                                            : panel.placeWindows (PanelLayout::rightTubeWindows)))
                repaint (area);

        tickedTubeFrames[i] = frames[i];
    }

    const auto quoteShown = allStarsOn();

    if (quoteShown != tickedQuoteShown)
        repaint (quoteArea());

    tickedQuoteShown = quoteShown;
}

juce::RectangleList<int> VelorinaAudioProcessorEditor::tubeRepaintArea (const juce::RectangleList<int>& windows) const
{
    // One rectangle around the windows, where the background is copied 1:1 faster in one block than
    // window by window, less the controls that lie in it but over no window (star buttons, whose
    // images are costly to draw). The rectangles left cut no control across its rows, where its
    // scaled image would be resampled from another start than in a full repaint.
    juce::RectangleList<int> area (windows.getBounds());

    for (auto* child : getChildren())
        if (! windows.intersects (child->getBounds()))
            area.subtract (child->getBounds());

    return area;
}

juce::Rectangle<int> VelorinaAudioProcessorEditor::quoteArea() const
{
    // The quote's and the attribution's rectangles, with room for the glyphs' smoothed edges.
    constexpr int glyphMargin = 2;
    const auto panel = scaledPanel();

    return panel.place (PanelLayout::quoteText)
        .getUnion (panel.place (PanelLayout::attributionText))
        .getSmallestIntegerContainer()
        .expanded (glyphMargin);
}

//==============================================================================
int VelorinaAudioProcessorEditor::tubeFrameIndex (float level) noexcept
{
    if (std::isnan (level))
        return -1;

    if (level < 1.0f)
        return 0;

    if (level >= (float) (numTubeFrames - 1))
        return numTubeFrames - 1;

    return (int) level;
}

void VelorinaAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Each paint hands the selector's choice to the processor (0 when nothing is selected). It asks
    // for no painting: whatever it shows is set where it changes, not here.
    audioProcessor.setOversamplingSelection ((float) oversamplingBox.getSelectedId());

    panelScene.draw (g, getWidth(), getHeight(), tubeLayers());

    paintText (g, PanelLayout::versionText, JucePlugin_VersionString, juce::Colours::black,
               0.04, juce::Font::plain, juce::Justification::centred);

    if (allStarsOn())
    {
        paintText (g, PanelLayout::quoteText, quote, darkGrey, 0.08, juce::Font::bold, juce::Justification::centredLeft);
        paintText (g, PanelLayout::attributionText, attribution, darkGrey, 0.04, juce::Font::bold, juce::Justification::centredLeft);
    }
}

PanelScene::Tubes VelorinaAudioProcessorEditor::tubeLayers() const
{
    const auto panel = scaledPanel();

    PanelScene::Tubes tubes;
    tubes[0] = { panel.place (PanelLayout::leftTube), panel.placeWindows (PanelLayout::leftTubeWindows), tubeFrameIndex (tubeLevelLeft) };
    tubes[1] = { panel.place (PanelLayout::rightTube), panel.placeWindows (PanelLayout::rightTubeWindows), tubeFrameIndex (tubeLevelRight) };
    return tubes;
}

void VelorinaAudioProcessorEditor::showOversamplingChoice()
{
    audioProcessor.setOversamplingSelection ((float) oversamplingBox.getSelectedId());
    showOversamplingFace();
}

void VelorinaAudioProcessorEditor::showOversamplingFace()
{
    // Nothing selected (id 0) leaves the face as it is.
    const std::array<const juce::Image*, OversamplingChoices::choices.size()> faces { &offImage, &x4Image, &x8Image, &x16Image };
    const auto choice = OversamplingChoices::indexOf (static_cast<float> (oversamplingBox.getSelectedId()));

    if (! choice.has_value())
        return;

    const auto& face = *faces[*choice];
    setFaces (oversamplingButton, face, 1.0f, darkGrey,
              face, 1.0f, juce::Colours::white,
              face, 1.0f, juce::Colours::white);
    oversamplingButton.setToggleState (true, juce::sendNotification);
}

void VelorinaAudioProcessorEditor::paintText (juce::Graphics& g, PanelLayout::Placement placement, const juce::String& text,
                                              juce::Colour colour, double heightPerWidth, int style,
                                              juce::Justification justification)
{
    const auto area = scaledPanel().place (placement).getSmallestIntegerContainer();
    g.setColour (colour);
    g.setFont (juce::Font ((float) (getWidth() * heightPerWidth), style));
    g.drawFittedText (text, area, justification, 1, 0.0f);
}

bool VelorinaAudioProcessorEditor::allStarsOn()
{
    for (auto* star : starButtons())
        if (! star->getToggleState())
            return false;

    return true;
}
