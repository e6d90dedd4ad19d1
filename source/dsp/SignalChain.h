#pragma once

#include "BiquadPair.h"
#include "HalfBandOversampler.h"
#include "SaturationStage.h"

#include <juce_dsp/juce_dsp.h>

// The path of the samples through one block: the emphasis shelves, the saturation stage
// (oversampled when asked), the de-emphasis shelves. Prepared on the message thread or the timer
// thread while no block runs; processed on the audio thread.
class SignalChain
{
public:
    using ShelfDesign = juce::dsp::IIR::Coefficients<float>;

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

    // Forgets every filter and oversampler state, as after a block that was not finite.
    void reset() noexcept;

    // The coefficients the shelf last filtered with.
    const ShelfDesign& getShelf (Shelf shelf) const noexcept;

private:
    void updateFilterCoefficients (float colour) noexcept;
    void rebuildOversampler (float choice, int maximumBlockSize);

    ShelfDesign preLowShelf, preHighShelf, postLowShelf, postHighShelf;
    BiquadPair emphasis, deEmphasis;
    HalfBandOversampler oversampler;
    double sampleRate;

    // The corner the shelves were last designed for; none after a preparation.
    float designedCorner = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (SignalChain)
};
