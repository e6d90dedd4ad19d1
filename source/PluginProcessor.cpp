#include "PluginProcessor.h"

#include "dsp/ColourFilters.h"
#include "dsp/FiniteSamples.h"
#include "editor/PluginEditor.h"
#include "state/ParameterIDs.h"
#include "state/ParameterState.h"

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    constexpr int switchTimerIntervalMs = 10;

    // Ticks of the switch sequence, counted from the change: the oversampler leaves the audio
    // path, is rebuilt, and comes back.
    constexpr int tickLeavingPath = 4;
    constexpr int tickRebuilding = 9;
    constexpr int tickReturningToPath = 14;

    constexpr float oversamplingTransitionWidth = 0.005f;
    constexpr float oversamplingStopbandDb = -90.0f;

    // Number of factor-2 stages for a choice; a value between the whole numbers (automation)
    // gets none, like "Oversampling Off".
    int oversamplingStagesFor (float choice) noexcept
    {
        for (int stages = 2; stages <= 4; ++stages)
            if (choice == static_cast<float> (stages))
                return stages;

        return 0;
    }

    // Until the first block designs the shelves, the emphasis pair holds unit-gain shelves.
    constexpr double neutralShelfSampleRate = 44100.0;
    constexpr float neutralShelfFrequency = 2000.0f;
    constexpr float neutralShelfQ = 1.0f;
    constexpr float unitGain = 1.0f;
}

VelorinaAudioProcessor::VelorinaAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      preLowShelf (juce::dsp::IIR::Coefficients<float>::makeLowShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      preHighShelf (juce::dsp::IIR::Coefficients<float>::makeHighShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      oversampling (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
{
    parameters.state = juce::ValueTree ("Foo");

    for (auto* id : ParameterIDs::controls)
        parameters.addParameterListener (id, this);

    parameters.addParameterListener (ParameterIDs::oversampling, this);

    // The members must say what the host's parameters say from the start (the saturation
    // parameter cannot hold the drive's 0.1 of the header), so they take the parameters' values.
    adoptControlParameterValues();

    for (auto* meter : { &inputLevelLeft, &inputLevelRight, &outputLevelLeft, &outputLevelRight })
        meter->setCurrentAndTargetValue (LevelMeter::floorDb);

    lastSaturationAmount.store (saturationAmount.load (relaxed), relaxed);
    lastIntensityPercent.store (intensityPercent.load (relaxed), relaxed);
    lastOutputDb.store (outputDb.load (relaxed), relaxed);
}

VelorinaAudioProcessor::~VelorinaAudioProcessor() = default;

//==============================================================================
void VelorinaAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParameterIDs::saturation)
        saturationAmount.store (static_cast<double> (newValue), relaxed);

    if (parameterID == ParameterIDs::intensity)
        intensityPercent.store (newValue, relaxed);

    if (parameterID == ParameterIDs::output)
        outputDb.store (newValue, relaxed);

    if (parameterID == ParameterIDs::input)
        inputDb.store (newValue, relaxed);

    if (parameterID == ParameterIDs::gainCompensation)
        gainCompensationOn.store (newValue != 0.0f, relaxed);

    if (parameterID == ParameterIDs::color)
        colorAmount.store (newValue, relaxed);

    if (parameterID == ParameterIDs::oversampling)
    {
        oversamplingOn.store (newValue > 1.0f, relaxed);
        oversamplingChoice.store (newValue, relaxed);
        switchTick.store (0, relaxed);
        switchPending.store (true, relaxed);
    }
}

void VelorinaAudioProcessor::adoptControlParameterValues()
{
    for (auto* id : ParameterIDs::controls)
        parameterChanged (id, parameters.getRawParameterValue (id)->load (relaxed));
}

void VelorinaAudioProcessor::timerCallback()
{
    if (! switchPending.load (relaxed))
        return;

    const auto tick = switchTick.load (relaxed);
    switchTick.store (tick + 1, relaxed);

    if (tick == tickLeavingPath)
    {
        oversamplingOn.store (false, relaxed);
    }
    else if (tick == tickRebuilding)
    {
        prepareToPlay (currentSampleRate.load (relaxed), currentBlockSize.load (relaxed));
    }
    else if (tick == tickReturningToPath)
    {
        switchPending.store (false, relaxed);
        oversamplingOn.store (oversamplingChoice.load (relaxed) > 1.0f, relaxed);
        switchTick.store (0, relaxed);
    }
}

//==============================================================================
void VelorinaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    int latency = 0;

    {
        // Every plug-in wrapper holds this lock around each block, so no block runs while the
        // filters, the meters and the oversampler are rebuilt; it also keeps a host's preparation
        // apart from the switch's own, which on Linux runs on the framework's timer thread.
        const juce::ScopedLock blockLock (getCallbackLock());
        latency = prepareChain (sampleRate, samplesPerBlock);
    }

    // Told only once the block lock is free: a host may answer a latency change at once by stopping
    // its audio thread, which would be waiting for that lock.
    const juce::ScopedLock latencyReportLock (latencyLock);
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

    for (auto* filter : { &preLowShelf, &preHighShelf, &postLowShelf, &postHighShelf })
    {
        filter->prepare (spec);
        filter->reset();
    }

    prepareMeters (sampleRate);

    oversamplingChoice.store (parameters.getRawParameterValue (ParameterIDs::oversampling)->load (relaxed), relaxed);
    rebuildOversampler (oversamplingChoice.load (relaxed), blockSize);

    const auto latency = static_cast<int> (oversampling.getLatencyInSamples());
    bypassDelay.prepare (numChannels, latency);

    preparedBlockSize = blockSize;
    preparedChannels = numChannels;
    return latency;
}

void VelorinaAudioProcessor::prepareMeters (double sampleRate) noexcept
{
    LevelMeter::prepare (inputLevelLeft, sampleRate, LevelMeter::inputFallSeconds);
    LevelMeter::prepare (inputLevelRight, sampleRate, LevelMeter::inputFallSeconds);
    LevelMeter::prepare (outputLevelLeft, sampleRate, LevelMeter::outputFallSeconds);
    LevelMeter::prepare (outputLevelRight, sampleRate, LevelMeter::outputFallSeconds);
    publishMeterLevels();
}

void VelorinaAudioProcessor::rebuildOversampler (float choice, int maximumBlockSize)
{
    oversampling.clearOversamplingStages();

    const auto stages = oversamplingStagesFor (choice);

    if (stages == 0)
        oversampling.addDummyOversamplingStage();

    for (int i = 0; i < stages; ++i)
        oversampling.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                           oversamplingTransitionWidth, oversamplingStopbandDb,
                                           oversamplingTransitionWidth, oversamplingStopbandDb);

    oversampling.reset();
    oversampling.initProcessing (static_cast<size_t> (maximumBlockSize));
}

void VelorinaAudioProcessor::releaseResources() {}

//==============================================================================
void VelorinaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Without a preparation there are no filter states or oversampler buffers to run with.
    if (preparedBlockSize == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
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
    SaturationSettings controls;
    controls.drive = saturationAmount.load (relaxed);
    controls.intensityPercent = intensityPercent.load (relaxed);
    controls.outputDb = outputDb.load (relaxed);
    controls.inputDb = inputDb.load (relaxed);
    controls.gainCompensationOn = gainCompensationOn.load (relaxed);
    const auto colour = colorAmount.load (relaxed);
    const auto useOversampler = oversamplingOn.load (relaxed);

    lastSaturationAmount.store (controls.drive, relaxed);
    lastIntensityPercent.store (controls.intensityPercent, relaxed);
    lastOutputDb.store (controls.outputDb, relaxed);
    lastOversamplingChoice.store (oversamplingChoice.load (relaxed), relaxed);

    inputLevelLeft.skip (numSamples);
    inputLevelRight.skip (numSamples);
    outputLevelLeft.skip (numSamples);
    outputLevelRight.skip (numSamples);

    const auto numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto stereo = numInputs >= 2 && numOutputs >= 2;

    const auto inputIsFinite = FiniteSamples::allFinite (buffer, numInputs, startSample, numSamples);
    takeInputReadings (buffer, startSample, numSamples, stereo, controls.inputDb, inputIsFinite);

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, startSample, numSamples);

    updateFilterCoefficients (colour);

    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels))
                                                      .getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples));
    const juce::dsp::ProcessContextReplacing<float> context (block);

    preHighShelf.process (context);
    preLowShelf.process (context);

    const SaturationStage stage (controls);
    const auto saturatedChannels = static_cast<size_t> (juce::jmin (numInputs, numChannels));

    if (useOversampler)
    {
        auto oversampled = oversampling.processSamplesUp (block);
        saturate (oversampled.getSubsetChannelBlock (0, juce::jmin (saturatedChannels, oversampled.getNumChannels())), stage);
        oversampling.processSamplesDown (block);
    }
    else
    {
        saturate (block.getSubsetChannelBlock (0, saturatedChannels), stage);
    }

    postHighShelf.process (context);
    postLowShelf.process (context);

    const auto outputIsFinite = FiniteSamples::allFinite (buffer, numChannels, startSample, numSamples);
    takeOutputReadings (buffer, startSample, numSamples, stereo, outputIsFinite);
    publishMeterLevels();

    // A NaN or an infinity, handed in or grown in the chain, would stay in the filter and
    // oversampler states for ever; cleared, the next finite block plays normally again.
    if (! (inputIsFinite && outputIsFinite))
        clearChainState();
}

void VelorinaAudioProcessor::clearChainState() noexcept
{
    for (auto* filter : { &preLowShelf, &preHighShelf, &postLowShelf, &postHighShelf })
        filter->reset();

    oversampling.reset();
}

void VelorinaAudioProcessor::saturate (juce::dsp::AudioBlock<float> block, const SaturationStage& stage) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        stage.process (block.getChannelPointer (channel), block.getNumSamples());
}

void VelorinaAudioProcessor::updateFilterCoefficients (float colour) noexcept
{
    // Assigning the raw values into the shared coefficient objects normalises them without
    // allocating.
    const auto sampleRate = currentSampleRate.load (relaxed);
    const auto corner = ColourFilters::cornerFrequency (colour, sampleRate);

    *preHighShelf.state = ColourFilters::preHighShelf (sampleRate, corner);
    *preLowShelf.state = ColourFilters::preLowShelf (sampleRate, corner);
    *postHighShelf.state = ColourFilters::postHighShelf (sampleRate, corner);
    *postLowShelf.state = ColourFilters::postLowShelf (sampleRate, corner);
}

void VelorinaAudioProcessor::takeInputReadings (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                                bool stereo, float inputOffsetDb, bool samplesAreFinite) noexcept
{
    LevelMeter::takeReading (inputLevelLeft, LevelMeter::peakLevelDb (buffer, 0, startSample, numSamples, samplesAreFinite) + inputOffsetDb);

    if (stereo)
        LevelMeter::takeReading (inputLevelRight, LevelMeter::peakLevelDb (buffer, 1, startSample, numSamples, samplesAreFinite) + inputOffsetDb);
}

void VelorinaAudioProcessor::takeOutputReadings (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                                 bool stereo, bool samplesAreFinite) noexcept
{
    LevelMeter::takeReading (outputLevelLeft, LevelMeter::peakLevelDb (buffer, 0, startSample, numSamples, samplesAreFinite));

    if (stereo)
        LevelMeter::takeReading (outputLevelRight, LevelMeter::peakLevelDb (buffer, 1, startSample, numSamples, samplesAreFinite));
}

void VelorinaAudioProcessor::publishMeterLevels() noexcept
{
    publishedInputLevelLeft.store (inputLevelLeft.getCurrentValue(), relaxed);
    publishedInputLevelRight.store (inputLevelRight.getCurrentValue(), relaxed);
    publishedOutputLevelLeft.store (outputLevelLeft.getCurrentValue(), relaxed);
    publishedOutputLevelRight.store (outputLevelRight.getCurrentValue(), relaxed);
}

float VelorinaAudioProcessor::getInputLevelLeft() const noexcept   { return publishedInputLevelLeft.load (relaxed); }
float VelorinaAudioProcessor::getInputLevelRight() const noexcept  { return publishedInputLevelRight.load (relaxed); }
float VelorinaAudioProcessor::getOutputLevelLeft() const noexcept  { return publishedOutputLevelLeft.load (relaxed); }
float VelorinaAudioProcessor::getOutputLevelRight() const noexcept { return publishedOutputLevelRight.load (relaxed); }

void VelorinaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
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
