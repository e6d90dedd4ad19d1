#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/LatencyDelay.h"
#include "dsp/LevelMeter.h"
#include "dsp/SaturationStage.h"

#include <atomic>

// The plug-in's audio processor: parameter tree, block processing, level meters and the timed
// switch of the oversampling factor. Values shared with the editor and the parameter listener are
// atomics read and written with relaxed ordering; nothing relies on an order between them.
class VelorinaAudioProcessor  : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener,
                                public juce::Timer
{
public:
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                  juce::dsp::IIR::Coefficients<float>>;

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

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The level meters' current values in dBFS as of the end of the last block, safe to read from
    // any thread.
    float getInputLevelLeft() const noexcept;
    float getInputLevelRight() const noexcept;
    float getOutputLevelLeft() const noexcept;
    float getOutputLevelRight() const noexcept;

    //==============================================================================
    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<int> currentBlockSize { 0 };

    std::atomic<double> saturationAmount { 0.1 };
    std::atomic<float> intensityPercent { 0.0f };
    std::atomic<float> outputDb { 0.0f };
    std::atomic<float> inputDb { 0.0f };
    std::atomic<float> colorAmount { 1.0f };
    std::atomic<bool> gainCompensationOn { false };
    std::atomic<bool> oversamplingOn { false };

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<float> lastOversamplingChoice { 1.0f };
    std::atomic<double> lastSaturationAmount { 0.1 };
    std::atomic<float> lastIntensityPercent { 0.0f };
    std::atomic<float> lastOutputDb { 0.0f };
    std::atomic<float> oversamplingChoice { 1.0f };
    std::atomic<int> switchTick { 0 };
    std::atomic<bool> switchPending { true };

    // Written on the audio thread (and by prepareToPlay under the callback lock); the editor reads
    // the published values through the getters above.
    juce::LinearSmoothedValue<float> inputLevelLeft, inputLevelRight, outputLevelLeft, outputLevelRight;

    Filter preLowShelf, preHighShelf, postLowShelf, postHighShelf;

    juce::dsp::Oversampling<float> oversampling;

private:
    //==============================================================================
    // Everything a preparation does but telling the host; returns the latency to tell it.
    int prepareChain (double sampleRate, int samplesPerBlock);
    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void takeInputReadings (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                            bool stereo, float inputOffsetDb, bool samplesAreFinite) noexcept;
    void takeOutputReadings (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                             bool stereo, bool samplesAreFinite) noexcept;
    void updateFilterCoefficients (float colour) noexcept;
    void saturate (juce::dsp::AudioBlock<float> block, const SaturationStage& stage) noexcept;
    void clearChainState() noexcept;
    void rebuildOversampler (float choice, int maximumBlockSize);
    void prepareMeters (double sampleRate) noexcept;
    void publishMeterLevels() noexcept;
    void adoptControlParameterValues();

    // Silent until the first block: an editor opened before any audio shows no glow.
    std::atomic<float> publishedInputLevelLeft { LevelMeter::floorDb }, publishedInputLevelRight { LevelMeter::floorDb },
                       publishedOutputLevelLeft { LevelMeter::floorDb }, publishedOutputLevelRight { LevelMeter::floorDb };

    // Bypassed audio is delayed by the reported latency, so bypass never moves a track in time.
    LatencyDelay bypassDelay;

    // A host's preparation and the switch's own may report a latency at the same time.
    juce::CriticalSection latencyLock;

    // What the last prepareToPlay sized the chain for; 0 samples until the first one.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorinaAudioProcessor)
};
