#include "PluginProcessor.h"
#include "ParameterIDs.h"

// Skeleton: the real processor replaces these bodies.
VelorinaAudioProcessor::VelorinaAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      oversampling (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
{
}

VelorinaAudioProcessor::~VelorinaAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VelorinaAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::oversampling, 8 },
                                                             "oversamplingrate",
                                                             juce::NormalisableRange<float> (1.0f, 4.0f, 0.01f), 1.0f));
    return layout;
}

const juce::String VelorinaAudioProcessor::getName() const { return JucePlugin_Name; }
void VelorinaAudioProcessor::prepareToPlay (double, int) {}
void VelorinaAudioProcessor::releaseResources() {}
void VelorinaAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
void VelorinaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double VelorinaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelorinaAudioProcessor::acceptsMidi() const { return false; }
bool VelorinaAudioProcessor::producesMidi() const { return false; }
bool VelorinaAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* VelorinaAudioProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool VelorinaAudioProcessor::hasEditor() const { return true; }
int VelorinaAudioProcessor::getNumPrograms() { return 1; }
int VelorinaAudioProcessor::getCurrentProgram() { return 0; }
void VelorinaAudioProcessor::setCurrentProgram (int) {}
const juce::String VelorinaAudioProcessor::getProgramName (int) { return {}; }
void VelorinaAudioProcessor::changeProgramName (int, const juce::String&) {}
void VelorinaAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void VelorinaAudioProcessor::setStateInformation (const void*, int) {}
bool VelorinaAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const { return true; }
void VelorinaAudioProcessor::timerCallback() {}
void VelorinaAudioProcessor::parameterChanged (const juce::String&, float) {}
float VelorinaAudioProcessor::getInputLevelLeft() const noexcept { return 0.0f; }
float VelorinaAudioProcessor::getInputLevelRight() const noexcept { return 0.0f; }
float VelorinaAudioProcessor::getOutputLevelLeft() const noexcept { return 0.0f; }
float VelorinaAudioProcessor::getOutputLevelRight() const noexcept { return 0.0f; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelorinaAudioProcessor();
}
