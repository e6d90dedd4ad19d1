#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ControlValues.h"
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

    // The editor's selector hands over the oversampling it shows (0 while nothing is selected), as
    // the listener hands over the parameter's: a switch that completes puts the oversampler back in
    // the path by it, and a newly opened editor takes it back. Any thread.
    void setOversamplingSelection (float choice) noexcept;

    // The oversampling choice as the parameter or the editor's selector last gave it; any thread.
    float getOversamplingChoice() const noexcept;

    // For a newly opened editor: the controls go back to those the last block ran with, which are
    // returned.
    const ControlValues& restoreLastBlockControls() noexcept;

    // The level meters' current values in dBFS as of the end of the last block, safe to read from
    // any thread.
    float getInputLevelLeft() const noexcept;
    float getInputLevelRight() const noexcept;
    float getOutputLevelLeft() const noexcept;
    float getOutputLevelRight() const noexcept;

    // The factor of the oversampler that the switch last chose.
    int getOversamplingFactor() const noexcept;

    // The latency of the oversampler that the audio path takes from its next block on, in samples;
    // any thread. It can run ahead of getLatencySamples(): a switch that the audio thread completes
    // is told to the host from the message thread, on the timer's next tick.
    int getLatencyInForce() const noexcept;

    // For a host that restores a state while no audio runs, as after a preparation: the next
    // block completes the oversampling switch the state starts, so that the restored choice is in
    // force from that block on. Allocates and waits for nothing.
    void completeOversamplingSwitchAtNextBlock() noexcept;

    // Restores a state; false, with nothing changed, when the data holds no state of ours.
    bool restoreState (const void* data, int sizeInBytes);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

private:
    // The controls as they stand, and as the last block ran with them (a newly opened editor takes
    // them back from there).
    ControlValues controls, lastBlockControls;
    std::atomic<float> inputDb { 0.0f };
    std::atomic<float> colorAmount { 1.0f };
    std::atomic<bool> gainCompensationOn { false };

    //==============================================================================
    // Everything a preparation does but telling the host; returns the latency to tell it.
    int prepareChain (double sampleRate, int samplesPerBlock);
    float adoptOversamplingChoiceParameter() noexcept;

    // The switch's steps: the timer's ticks in real time, the audio's otherwise.
    void requestOversamplerForSwitch();
    void reportLatencyInForce();
    void beginBlock() noexcept;
    void endBlock (int numSamples) noexcept;
    void selectOversampler (float choice) noexcept;
    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void makeInputPlayable (juce::AudioBuffer<float>& buffer) const noexcept;
    SaturationSettings saturationSettingsOfThisBlock() const noexcept;
    void adoptControlParameterValues();

    // What the last preparation was given; the switch prepares again with the same.
    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<int> currentBlockSize { 0 };

    std::atomic<float>& oversamplingParameterValue;
    OversamplingSwitch oversamplingSwitch { controls.oversamplingChoice };
    SignalChain chain;

    // The stage as the last block's settings made it; only the audio thread touches it.
    SaturationStage saturation { SaturationSettings {} };
    StereoLevelMeter inputLevels { LevelMeter::inputFallSeconds };
    StereoLevelMeter outputLevels { LevelMeter::outputFallSeconds };

    // Bypassed audio is delayed by the reported latency, so bypass never moves a track in time.
    LatencyDelay bypassDelay;

    // The switch's selecting tick on the message thread asks for an oversampler (a choice and a
    // new count of requests); the audio thread puts it in the path at the start of its next block.
    std::atomic<float> requestedChoice { 1.0f };
    std::atomic<int> oversamplerRequests { 0 };
    int takenOversamplerRequests = 0;

    std::atomic<int> selectedOversamplingFactor { 1 }, latencyInForce { 0 };

    // Set by a preparation (and a restore while no audio runs) until a block with samples has run:
    // a switch pending then completes at the start of the block.
    std::atomic<bool> completeSwitchAtNextBlock { false };

    // Keeps a host's preparation and the switch's request apart, and their latency reports. The
    // audio thread never takes it.
    juce::CriticalSection preparationLock;

    // What the last prepareToPlay sized the chain for; 0 samples until the first one.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    // The tests' one way in to the parts above.
    friend struct ProcessorInternals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorinaAudioProcessor)
};
