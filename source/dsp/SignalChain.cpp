#include "SignalChain.h"

#include "ColourFilters.h"

namespace
{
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

    void saturate (juce::dsp::AudioBlock<float> block, const SaturationStage& stage) noexcept
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            stage.process (block.getChannelPointer (channel), block.getNumSamples());
    }
}

SignalChain::SignalChain()
    : preLowShelf (*ShelfDesign::makeLowShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      preHighShelf (*ShelfDesign::makeHighShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      oversampling (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true),
      sampleRate (neutralShelfSampleRate)
{
}

void SignalChain::prepare (const juce::dsp::ProcessSpec& spec, float oversamplingChoice)
{
    sampleRate = spec.sampleRate;
    designedCorner = 0.0f;
    emphasis.reset();
    deEmphasis.reset();
    rebuildOversampler (oversamplingChoice, static_cast<int> (spec.maximumBlockSize));
}

void SignalChain::rebuildOversampler (float choice, int maximumBlockSize)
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

float SignalChain::getLatencyInSamples() const noexcept
{
    return oversampling.getLatencyInSamples();
}

size_t SignalChain::getOversamplingFactor() const noexcept
{
    return oversampling.getOversamplingFactor();
}

void SignalChain::process (juce::dsp::AudioBlock<float> block, size_t saturatedChannels, const SaturationStage& stage,
                           float colour, bool oversampled) noexcept
{
    if (block.getNumChannels() == 0)
        return;

    updateFilterCoefficients (colour);
    auto* left = block.getChannelPointer (0);
    auto* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    emphasis.process (left, right, block.getNumSamples());

    if (oversampled)
    {
        auto upsampled = oversampling.processSamplesUp (block);
        saturate (upsampled.getSubsetChannelBlock (0, juce::jmin (saturatedChannels, upsampled.getNumChannels())), stage);
        oversampling.processSamplesDown (block);
    }
    else
    {
        saturate (block.getSubsetChannelBlock (0, saturatedChannels), stage);
    }

    deEmphasis.process (left, right, block.getNumSamples());
}

void SignalChain::reset() noexcept
{
    emphasis.reset();
    deEmphasis.reset();
    oversampling.reset();
}

void SignalChain::updateFilterCoefficients (float colour) noexcept
{
    // The same corner at the same rate gives the same coefficients, so they are designed again
    // only when the colour moves the corner.
    const auto corner = ColourFilters::cornerFrequency (colour, sampleRate);

    if (corner == designedCorner)
        return;

    // Assigning the raw values into the coefficient objects normalises them without allocating.
    preHighShelf = ColourFilters::preHighShelf (sampleRate, corner);
    preLowShelf = ColourFilters::preLowShelf (sampleRate, corner);
    postHighShelf = ColourFilters::postHighShelf (sampleRate, corner);
    postLowShelf = ColourFilters::postLowShelf (sampleRate, corner);

    emphasis.setCoefficients (preHighShelf.getRawCoefficients(), preLowShelf.getRawCoefficients());
    deEmphasis.setCoefficients (postHighShelf.getRawCoefficients(), postLowShelf.getRawCoefficients());
    designedCorner = corner;
}

const SignalChain::ShelfDesign& SignalChain::getShelf (Shelf shelf) const noexcept
{
    switch (shelf)
    {
        case Shelf::preHigh: return preHighShelf;
        case Shelf::preLow: return preLowShelf;
        case Shelf::postHigh: return postHighShelf;
        case Shelf::postLow: break;
    }

    return postLowShelf;
}
