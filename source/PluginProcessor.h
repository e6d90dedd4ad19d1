#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ControlValues.h"
#include "LockFreeHandover.h"
#include "OversamplingSwitch.h"
#include "dsp/LatencyDelay.h"
#include "dsp/SignalChain.h"
#include "dsp/StereoLevelMeter.h"

#include <atomic>

// The plug-in's audio processor: the parameter tree and its listener, the host's calls, and the
// parts it owns (the signal chain, the level meters, the oversampling switch that its timer drives).
// Values shared with the editor and the parameter listener are atomics read and written with
// relaxed ordering; nothing relies on an order between them.
class VelorinaAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public juce::Timer
{
public:
    VelorinaAudioProcessor();
    ~VelorinaAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Writes a control's value into the member that the audio path reads: the parameter listener's
    // and the editor's one way in, safe from any thread. The oversampling choice is no control of
    // this kind: its changes restart the switch sequence.
    void setControl (const juce::String& parameterID, double value);

    // The level meters' current values in dBFS as of the end of the last block, safe to read from
    // any thread.
    float getInputLevelLeft() const noexcept;
    float getInputLevelRight() const noexcept;
    float getOutputLevelLeft() const noexcept;
    float getOutputLevelRight() const noexcept;

    // For a renderer that drives the timer itself: whether the oversampling switch still runs, and
    // the factor the oversampler was last built with.
    bool isOversamplingSwitchPending() const noexcept;
    int getOversamplingFactor() const noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    // The controls as they stand, and as the last block ran with them (a newly opened editor takes
    // them back from there).
    ControlValues controls, lastBlockControls;
    std::atomic<float> inputDb { 0.0f };
    std::atomic<float> colorAmount { 1.0f };
    std::atomic<bool> gainCompensationOn { false };

private:
    //==============================================================================
    // Everything a preparation does but telling the host; returns the latency to tell it.
    int prepareChain (double sampleRate, int samplesPerBlock);
    float adoptOversamplingChoiceParameter() noexcept;

    // What the switch's rebuild replaces: built on the timer's thread while blocks go on, taken
    // over by the audio thread at the start of its next block.
    struct RebuiltParts
    {
        std::unique_ptr<SignalChain::Oversampler> oversampler;
        LatencyDelay bypassDelay;
    };

    void rebuildForSwitch();
    void takeRebuiltParts() noexcept;
    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void makeInputPlayable (juce::AudioBuffer<float>& buffer) const noexcept;
    SaturationSettings saturationSettingsOfThisBlock() const noexcept;
    void adoptControlParameterValues();

    // What the last preparation was given; the switch prepares again with the same.
    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<int> currentBlockSize { 0 };

    OversamplingSwitch oversamplingSwitch { controls.oversamplingChoice };
    SignalChain chain;
    StereoLevelMeter inputLevels { LevelMeter::inputFallSeconds };
    StereoLevelMeter outputLevels { LevelMeter::outputFallSeconds };

    // Bypassed audio is delayed by the reported latency, so bypass never moves a track in time.
    LatencyDelay bypassDelay;

    LockFreeHandover<RebuiltParts> rebuilds;
    std::atomic<int> builtOversamplingFactor { 1 };

    // Keeps a host's preparation and the switch's rebuild (on Linux on the framework's timer
    // thread) apart, their latency reports included. The audio thread never takes it.
    juce::CriticalSection preparationLock;

    // What the last prepareToPlay sized the chain for; 0 samples until the first one.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    // The tests' one way in to the parts above.
    friend struct ProcessorInternals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorinaAudioProcessor)
};
