#pragma once

#include "SaturationStage.h"

#include <juce_dsp/juce_dsp.h>

// The path of the samples through one block: the emphasis shelves, the saturation stage
// (oversampled when asked), the de-emphasis shelves. Prepared on the message thread or the timer
// thread while no block runs; processed on the audio thread.
class SignalChain
{
public:
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                  juce::dsp::IIR::Coefficients<float>>;

    enum class Shelf
    {
        preHigh,
        preLow,
        postHigh,
        postLow
    };

    SignalChain();

    // Sizes every part for the rate, block size and channels given, builds the oversampler for the
    // choice and clears every state.
    void prepare (const juce::dsp::ProcessSpec& spec, float oversamplingChoice);

    // The delay that the oversampler as last built adds, in samples at the host's rate (a whole
    // number: the oversampler is made with integer latency).
    float getLatencyInSamples() const noexcept;
    size_t getOversamplingFactor() const noexcept;

    // Runs the block through the chain; only its first saturatedChannels channels are saturated
    // (the others carry no input).
    void process (juce::dsp::AudioBlock<float> block, size_t saturatedChannels, const SaturationStage& stage,
                  float colour, bool oversampled) noexcept;

    // Forgets every filter and oversampler state, as after a block that grew a sample that is not
    // finite.
    void reset() noexcept;

    const Filter& getShelf (Shelf shelf) const noexcept;

private:
    void updateFilterCoefficients (float colour) noexcept;
    void rebuildOversampler (float choice, int maximumBlockSize);

    Filter preLowShelf, preHighShelf, postLowShelf, postHighShelf;
    juce::dsp::Oversampling<float> oversampling;
    double sampleRate;

    JUCE_DECLARE_NON_COPYABLE (SignalChain)
};
