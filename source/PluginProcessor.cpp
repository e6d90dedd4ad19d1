#include "PluginProcessor.h"

#include "dsp/FiniteSamples.h"
#include "dsp/FlushToZero.h"
#include "editor/PluginEditor.h"
#include "state/ParameterIDs.h"
#include "state/ParameterLayout.h"
#include "state/ParameterState.h"

#include <optional>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    constexpr int switchTimerIntervalMs = 10;

    // The audio a tick of the switch lasts while ticks count audio.
    int samplesPerSwitchTick (double sampleRate) noexcept
    {
        return juce::jmax (1, static_cast<int> (sampleRate * switchTimerIntervalMs / 1000.0));
    }
}

// clang-format off
VelorinaAudioProcessor::VelorinaAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // clang-format on
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      oversamplingParameterValue (*parameters.getRawParameterValue (ParameterIDs::oversampling))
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

void VelorinaAudioProcessor::setOversamplingSelection (float choice) noexcept
{
    controls.oversamplingChoice.store (choice, relaxed);
}

float VelorinaAudioProcessor::getOversamplingChoice() const noexcept
{
    return controls.oversamplingChoice.load (relaxed);
}

const ControlValues& VelorinaAudioProcessor::restoreLastBlockControls() noexcept
{
    controls.copyFrom (lastBlockControls);
    return lastBlockControls;
}

void VelorinaAudioProcessor::adoptControlParameterValues()
{
    for (auto* id : ParameterIDs::controls)
        setControl (id, parameters.getRawParameterValue (id)->load (relaxed));
}

void VelorinaAudioProcessor::timerCallback()
{
    // Faster than real time the audio counts the switch's ticks (endBlock).
    if (! isNonRealtime() && oversamplingSwitch.tick())
        requestOversamplerForSwitch();

    reportLatencyInForce();
}

int VelorinaAudioProcessor::getOversamplingFactor() const noexcept
{
    return selectedOversamplingFactor.load (relaxed);
}

int VelorinaAudioProcessor::getLatencyInForce() const noexcept
{
    return latencyInForce.load (relaxed);
}

void VelorinaAudioProcessor::completeOversamplingSwitchAtNextBlock() noexcept
{
    completeSwitchAtNextBlock.store (true, relaxed);
}

//==============================================================================
void VelorinaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Every plug-in wrapper holds the block lock around each block, so no block runs while the
    // filters, the meters and the oversamplers are rebuilt in place.
    std::optional<juce::ScopedLock> blockLock (std::in_place, getCallbackLock());
    const juce::ScopedLock preparing (preparationLock);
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

    // A preparation builds everything for the choice as it stands: a switch still running is
    // over, and one that starts before the first block's audio is completed there, so that a
    // choice set before or in the first block is in force from that block on, in any host.
    const auto choice = adoptOversamplingChoiceParameter();
    chain.prepare (spec, choice);
    bypassDelay.prepare (numChannels, static_cast<int> (chain.getLongestLatencyInSamples()));
    selectOversampler (choice);
    oversamplingSwitch.complete();
    takenOversamplerRequests = oversamplerRequests.load (relaxed);
    completeSwitchAtNextBlock.store (true, relaxed);

    preparedBlockSize = blockSize;
    preparedChannels = numChannels;
    return latencyInForce.load (relaxed);
}

float VelorinaAudioProcessor::adoptOversamplingChoiceParameter() noexcept
{
    const auto choice = oversamplingParameterValue.load (relaxed);
    controls.oversamplingChoice.store (choice, relaxed);
    return choice;
}

void VelorinaAudioProcessor::selectOversampler (float choice) noexcept
{
    // What a preparation does for a new choice, without allocating: the choice's oversampler, the
    // filters and the bypass delay from silence, the meters from their floor.
    chain.selectOversampler (choice);
    const auto latency = static_cast<int> (chain.getLatencyInSamples());
    bypassDelay.setDelay (latency);

    const auto sampleRate = currentSampleRate.load (relaxed);
    inputLevels.prepare (sampleRate);
    outputLevels.prepare (sampleRate);

    selectedOversamplingFactor.store (static_cast<int> (chain.getOversamplingFactor()), relaxed);
    latencyInForce.store (latency, relaxed);
}

void VelorinaAudioProcessor::requestOversamplerForSwitch()
{
    const juce::ScopedLock preparing (preparationLock);

    // As a preparation does: the next tick comes one interval after this one.
    startTimer (switchTimerIntervalMs);

    // The oversamplers are all built: the audio thread selects the new one at the start of its
    // next block. The host hears of its latency now, and the levels fall to their floor, as at a
    // preparation.
    const auto choice = adoptOversamplingChoiceParameter();
    requestedChoice.store (choice, relaxed);
    oversamplerRequests.fetch_add (1, std::memory_order_release);
    selectedOversamplingFactor.store (static_cast<int> (chain.getOversamplingFactor (choice)), relaxed);
    latencyInForce.store (static_cast<int> (chain.getLatencyInSamples (choice)), relaxed);

    inputLevels.publishFloor();
    outputLevels.publishFloor();
    setLatencySamples (latencyInForce.load (relaxed));
}

void VelorinaAudioProcessor::reportLatencyInForce()
{
    // A switch that the audio thread carried out is told to the host from here.
    const juce::ScopedLock preparing (preparationLock);
    setLatencySamples (latencyInForce.load (relaxed));
}

// Both run around every block, inlined: with no switch to complete, select or count, they cost a
// few loads.
forcedinline void VelorinaAudioProcessor::beginBlock() noexcept
{
    if (completeSwitchAtNextBlock.load (relaxed) && oversamplingSwitch.isPending())
    {
        selectOversampler (adoptOversamplingChoiceParameter());
        oversamplingSwitch.complete();
        takenOversamplerRequests = oversamplerRequests.load (std::memory_order_acquire);
        return;
    }

    if (const auto requests = oversamplerRequests.load (std::memory_order_acquire); requests != takenOversamplerRequests)
    {
        takenOversamplerRequests = requests;
        selectOversampler (requestedChoice.load (relaxed));
    }
}

forcedinline void VelorinaAudioProcessor::endBlock (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    completeSwitchAtNextBlock.store (false, relaxed);

    // Faster than real time the switch's steps are counted in audio, so that a render never
    // depends on the machine's speed; the oversampler it selects is in the path from the next block.
    if (! oversamplingSwitch.isPending() || ! isNonRealtime())
        return;

    if (oversamplingSwitch.tickForAudio (numSamples, samplesPerSwitchTick (currentSampleRate.load (relaxed))))
        selectOversampler (adoptOversamplingChoiceParameter());
}

void VelorinaAudioProcessor::releaseResources() {}

//==============================================================================
void VelorinaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    makeInputPlayable (buffer);

    // Without a preparation there are no filter states or oversampler buffers to run with.
    if (preparedBlockSize == 0)
        return;

    const ScopedFlushToZero noDenormals;
    beginBlock();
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

    endBlock (totalSamples);
}

void VelorinaAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    lastBlockControls.copyFrom (controls);
    const auto settings = saturationSettingsOfThisBlock();
    saturation.update (settings);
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
    chain.process (block, saturatedChannels, saturation, colour, useOversampler);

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

    if (preparedBlockSize == 0)
        return;

    beginBlock();

    for (auto channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    bypassDelay.process (buffer);
    endBlock (buffer.getNumSamples());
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
    restoreState (data, sizeInBytes);
}

bool VelorinaAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (! ParameterState::restore (parameters, data, sizeInBytes))
        return false;

    // A restored value equal to the current one sends no change, so the members are brought in
    // line with the parameters here.
    adoptControlParameterValues();
    return true;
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
