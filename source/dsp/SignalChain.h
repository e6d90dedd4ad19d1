#pragma once

#include "BiquadPair.h"
#include "HalfBandOversampler.h"
#include "SaturationStage.h"
#include "state/OversamplingChoices.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// The path of the samples through one block: the emphasis shelves, the saturation stage
// (oversampled when asked), the de-emphasis shelves. Prepared on the message thread while no block
// runs; processed on the audio thread. The preparation builds an oversampler for every choice, so
// that a new choice only selects another one, between two blocks, without allocating.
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

    // Sizes every part for the rate, block size and channels given, builds the oversampler of
    // every choice, puts the one for the choice in the path and clears every state.
    void prepare (const juce::dsp::ProcessSpec& spec, float oversamplingChoice);

    // Puts the oversampler of the choice in the path, cleared, and clears the filter states as a
    // preparation does; allocates and frees nothing.
    void selectOversampler (float oversamplingChoice) noexcept;

    // The delay that the oversampler in the path adds, in samples at the host's rate (a whole
    // number: the oversampler is made with integer latency), and its factor.
    float getLatencyInSamples() const noexcept;
    size_t getOversamplingFactor() const noexcept;

    // The same for the oversampler the choice would select; safe from another thread while blocks
    // run, since only a preparation changes them.
    float getLatencyInSamples (float oversamplingChoice) const noexcept;
    size_t getOversamplingFactor (float oversamplingChoice) const noexcept;

    // The longest delay any choice adds, as prepared.
    float getLongestLatencyInSamples() const noexcept;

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
    // The same colour at the same rate gives the same corner: nothing to check, unless a preparation
    // asked for the shelves to be designed again. Inline, as nearly every block stops here.
    bool filtersAreDesignedFor (float colour) const noexcept
    {
        return designedCorner != 0.0f && colour == designedColour && sampleRate == designedRate;
    }

    void updateFilterCoefficients (float colour) noexcept;
    void resetFilters() noexcept;
    const Oversampler& oversamplerFor (float oversamplingChoice) const noexcept;

    ShelfDesign preLowShelf, preHighShelf, postLowShelf, postHighShelf;
    BiquadPair emphasis, deEmphasis;

    // One for each choice, with the factor-2 stages it asks for (none, 2, 3 and 4): 432 bytes of
    // buffers a frame of the longest block together (3.5 MB at 8192 frames), against 248 for the
    // 16-times one alone.
    std::array<Oversampler, OversamplingChoices::choices.size()> oversamplers;
    Oversampler* oversampler = &oversamplers.front();
    size_t oversamplersBlockSize = 0;
    double sampleRate;

    // The corner the shelves were last designed for; none after a preparation.
    float designedCorner = 0.0f;

    // The colour and rate the corner was last found for; none before the first block.
    float designedColour = 0.0f;
    double designedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (SignalChain)
};
