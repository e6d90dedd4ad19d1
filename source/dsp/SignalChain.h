#pragma once

#include "BiquadPair.h"
#include "HalfBandOversampler.h"
#include "SaturationStage.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// The path of the samples through one block: the emphasis shelves, the saturation stage
// (oversampled when asked), the de-emphasis shelves. Prepared on the message thread or the timer
// thread while no block runs; processed on the audio thread. A new oversampler can be built while
// blocks run and exchanged for the one in use between two blocks.
class SignalChain
{
public:
    using ShelfDesign = juce::dsp::IIR::Coefficients<float>;
    using Oversampler = HalfBandOversampler;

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

    // An oversampler for the choice, ready for blocks of up to the given size; it allocates, so it is
    // never called on the audio thread.
    static std::unique_ptr<Oversampler> makeOversampler (float oversamplingChoice, size_t maximumBlockSize);

    // Puts the given oversampler in use and hands back the one it replaces, and clears the filter
    // states as a preparation does; allocates and frees nothing.
    void exchangeOversampler (std::unique_ptr<Oversampler>& other) noexcept;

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

    // The coefficients the shelf last filtered with.
    const ShelfDesign& getShelf (Shelf shelf) const noexcept;

private:
    void updateFilterCoefficients (float colour) noexcept;
    void resetFilters() noexcept;

    ShelfDesign preLowShelf, preHighShelf, postLowShelf, postHighShelf;
    BiquadPair emphasis, deEmphasis;
    std::unique_ptr<Oversampler> oversampler;
    double sampleRate;

    // The corner the shelves were last designed for; none after a preparation.
    float designedCorner = 0.0f;

    // The colour and rate the corner was last found for; none before the first block.
    float designedColour = 0.0f;
    double designedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (SignalChain)
};
