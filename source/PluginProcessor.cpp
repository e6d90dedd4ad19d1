#include "PluginProcessor.h"

#include "dsp/FiniteSamples.h"
#include "editor/PluginEditor.h"
#include "state/ParameterIDs.h"
#include "state/ParameterLayout.h"
#include "state/ParameterState.h"

#include <optional>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    constexpr int switchTimerIntervalMs = 10;
}

// clang-format off
VelorinaAudioProcessor::VelorinaAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // clang-format on
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    parameters.state = juce::ValueTree ("Foo");

    for (auto* id : ParameterIDs::controls)
        parameters.addParameterListener (id, this);

    parameters.addParameterListener (ParameterIDs::oversampling, this);

    // The members must say what the host's parameters say from the start (the saturation
    // parameter cannot hold the drive's 0.1 of the header), so they take the parameters' values.
    adoptControlParameterValues();
    lastBlockControls.copyFrom (controls);
}

VelorinaAudioProcessor::~VelorinaAudioProcessor() = default;

//==============================================================================
void VelorinaAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParameterIDs::oversampling)
        oversamplingSwitch.restart (newValue);
    else
        setControl (parameterID, newValue);
}

void VelorinaAudioProcessor::setControl (const juce::String& parameterID, double value)
{
    if (parameterID == ParameterIDs::saturation)
        controls.saturationAmount.store (value, relaxed);
    else if (parameterID == ParameterIDs::intensity)
        controls.intensityPercent.store (static_cast<float> (value), relaxed);
    else if (parameterID == ParameterIDs::output)
        controls.outputDb.store (static_cast<float> (value), relaxed);
    else if (parameterID == ParameterIDs::input)
        inputDb.store (static_cast<float> (value), relaxed);
    else if (parameterID == ParameterIDs::gainCompensation)
        gainCompensationOn.store (value != 0.0, relaxed);
    else if (parameterID == ParameterIDs::color)
        colorAmount.store (static_cast<float> (value), relaxed);
}

void VelorinaAudioProcessor::adoptControlParameterValues()
{
    for (auto* id : ParameterIDs::controls)
        setControl (id, parameters.getRawParameterValue (id)->load (relaxed));
}

void VelorinaAudioProcessor::timerCallback()
{
    rebuilds.freeReturned();

    if (oversamplingSwitch.tick())
        rebuildForSwitch();
}

bool VelorinaAudioProcessor::isOversamplingSwitchPending() const noexcept
{
    return oversamplingSwitch.isPending();
}

int VelorinaAudioProcessor::getOversamplingFactor() const noexcept
{
    return builtOversamplingFactor.load (relaxed);
}

//==============================================================================
void VelorinaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Every plug-in wrapper holds the block lock around each block, so no block runs while the
    // filters, the meters and the oversampler are rebuilt in place. An offer of the switch's, built
    // for the settings before, must not replace them afterwards.
    std::optional<juce::ScopedLock> blockLock (std::in_place, getCallbackLock());
    const juce::ScopedLock preparing (preparationLock);
    rebuilds.withdraw();
    const auto latency = prepareChain (sampleRate, samplesPerBlock);

    // Told only once the block lock is free: a host may answer a latency change at once by stopping
    // its audio thread, which would be waiting for that lock.
    blockLock.reset();
    setLatencySamples (latency);
}

int VelorinaAudioProcessor::prepareChain (double sampleRate, int samplesPerBlock)
{
    startTimer (switchTimerIntervalMs);

    currentSampleRate.store (sampleRate, relaxed);
    currentBlockSize.store (samplesPerBlock, relaxed);

    // A host announcing no block size still gets a chain that can run, one sample at a time.
    const auto blockSize = juce::jmax (1, samplesPerBlock);
    const auto numChannels = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) };

    inputLevels.prepare (sampleRate);
    outputLevels.prepare (sampleRate);

    chain.prepare (spec, adoptOversamplingChoiceParameter());
    builtOversamplingFactor.store (static_cast<int> (chain.getOversamplingFactor()), relaxed);

    const auto latency = static_cast<int> (chain.getLatencyInSamples());
    bypassDelay.prepare (numChannels, latency);

    preparedBlockSize = blockSize;
    preparedChannels = numChannels;
    return latency;
}

float VelorinaAudioProcessor::adoptOversamplingChoiceParameter() noexcept
{
    const auto choice = parameters.getRawParameterValue (ParameterIDs::oversampling)->load (relaxed);
    controls.oversamplingChoice.store (choice, relaxed);
    return choice;
}

void VelorinaAudioProcessor::rebuildForSwitch()
{
    // Everything the host's last preparation built that a new oversampling choice changes is built
    // anew here, while blocks go on with the parts in use: the audio thread takes the new ones at
    // the start of its next block and never waits for this.
    const juce::ScopedLock preparing (preparationLock);

    // As a preparation does: the next tick comes one interval after the rebuild.
    startTimer (switchTimerIntervalMs);

    auto parts = std::make_unique<RebuiltParts>();
    parts->oversampler = SignalChain::makeOversampler (adoptOversamplingChoiceParameter(), static_cast<size_t> (preparedBlockSize));
    const auto latency = static_cast<int> (parts->oversampler->getLatencyInSamples());
    parts->bypassDelay.prepare (preparedChannels, latency);
    builtOversamplingFactor.store (static_cast<int> (parts->oversampler->getOversamplingFactor()), relaxed);
    rebuilds.offer (std::move (parts));

    // The levels fall to their floor at the rebuild, as at a preparation; the next block's meters
    // start from there.
    inputLevels.publishFloor();
    outputLevels.publishFloor();
    setLatencySamples (latency);
}

void VelorinaAudioProcessor::takeRebuiltParts() noexcept
{
    rebuilds.receive ([this] (RebuiltParts& parts) {
        chain.exchangeOversampler (parts.oversampler);
        bypassDelay.swap (parts.bypassDelay);

        const auto sampleRate = currentSampleRate.load (relaxed);
        inputLevels.prepare (sampleRate);
        outputLevels.prepare (sampleRate);
    });
}

void VelorinaAudioProcessor::releaseResources() {}

//==============================================================================
void VelorinaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    makeInputPlayable (buffer);

    // Without a preparation there are no filter states or oversampler buffers to run with.
    if (preparedBlockSize == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    takeRebuiltParts();
    bypassDelay.push (buffer);

    // Some hosts send blocks longer than they announced: those run as slices of the prepared size,
    // exactly as if the host had sent the slices. A block of no samples still feeds the meters.
    const auto totalSamples = buffer.getNumSamples();
    auto start = 0;

    do
    {
        const auto length = juce::jmin (preparedBlockSize, totalSamples - start);
        processSlice (buffer, start, length);
        start += length;
    }
    while (start < totalSamples);
}

void VelorinaAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    lastBlockControls.copyFrom (controls);
    const auto settings = saturationSettingsOfThisBlock();
    const auto colour = colorAmount.load (relaxed);
    const auto useOversampler = oversamplingSwitch.isOversamplerInPath();

    inputLevels.skip (numSamples);
    outputLevels.skip (numSamples);

    const auto numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto stereo = numInputs >= 2 && numOutputs >= 2;

    inputLevels.takeReadings (buffer, startSample, numSamples, stereo, settings.inputDb);

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, startSample, numSamples);

    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    const auto channels = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels));
    const auto block = channels.getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples));
    const auto saturatedChannels = static_cast<size_t> (juce::jmin (numInputs, numChannels));
    chain.process (block, saturatedChannels, SaturationStage (settings), colour, useOversampler);

    // Played input cannot grow into a sample that is not finite; should a chain ever make one, it is
    // silenced and the states are cleared, so that it neither leaves the plug-in nor stays in them.
    if (FiniteSamples::makePlayable (buffer, numChannels, startSample, numSamples))
        chain.reset();

    outputLevels.takeReadings (buffer, startSample, numSamples, stereo, 0.0f);
    inputLevels.publish();
    outputLevels.publish();
}

void VelorinaAudioProcessor::makeInputPlayable (juce::AudioBuffer<float>& buffer) const noexcept
{
    // A NaN or an infinity handed over by the host enters as silence, sample by sample and channel
    // by channel, before anything (the chain, the meters, the bypass delay) sees it.
    const auto numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    FiniteSamples::makePlayable (buffer, numInputs, 0, buffer.getNumSamples());
}

SaturationSettings VelorinaAudioProcessor::saturationSettingsOfThisBlock() const noexcept
{
    // From the snapshot just taken, so that the block runs with exactly the values it records.
    SaturationSettings settings;
    settings.drive = lastBlockControls.saturationAmount.load (relaxed);
    settings.intensityPercent = lastBlockControls.intensityPercent.load (relaxed);
    settings.outputDb = lastBlockControls.outputDb.load (relaxed);
    settings.inputDb = inputDb.load (relaxed);
    settings.gainCompensationOn = gainCompensationOn.load (relaxed);
    return settings;
}

float VelorinaAudioProcessor::getInputLevelLeft() const noexcept { return inputLevels.getPublishedLeftDb(); }
float VelorinaAudioProcessor::getInputLevelRight() const noexcept { return inputLevels.getPublishedRightDb(); }
float VelorinaAudioProcessor::getOutputLevelLeft() const noexcept { return outputLevels.getPublishedLeftDb(); }
float VelorinaAudioProcessor::getOutputLevelRight() const noexcept { return outputLevels.getPublishedRightDb(); }

void VelorinaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    makeInputPlayable (buffer);
    takeRebuiltParts();

    for (auto channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    bypassDelay.process (buffer);
}

//==============================================================================
bool VelorinaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void VelorinaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    ParameterState::write (parameters, destData);
}

void VelorinaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ParameterState::restore (parameters, data, sizeInBytes);

    // A restored value equal to the current one sends no change, so the members are brought in
    // line with the parameters here.
    adoptControlParameterValues();
}

//==============================================================================
const juce::String VelorinaAudioProcessor::getName() const { return JucePlugin_Name; }
double VelorinaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelorinaAudioProcessor::acceptsMidi() const { return false; }
bool VelorinaAudioProcessor::producesMidi() const { return false; }
bool VelorinaAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* VelorinaAudioProcessor::createEditor() { return new VelorinaAudioProcessorEditor (*this); }
bool VelorinaAudioProcessor::hasEditor() const { return true; }
int VelorinaAudioProcessor::getNumPrograms() { return 1; }
int VelorinaAudioProcessor::getCurrentProgram() { return 0; }
void VelorinaAudioProcessor::setCurrentProgram (int) {}
const juce::String VelorinaAudioProcessor::getProgramName (int) { return {}; }
void VelorinaAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelorinaAudioProcessor();
}
