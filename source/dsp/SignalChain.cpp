#include "SignalChain.h"

#include "ColourFilters.h"

namespace
{
    // Stereo at most; a mono layout leaves the second channel unused.
    constexpr size_t oversamplerChannels = 2;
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
    : preLowShelf (juce::dsp::IIR::Coefficients<float>::makeLowShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      preHighShelf (juce::dsp::IIR::Coefficients<float>::makeHighShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      oversampling (std::make_unique<Oversampler> (oversamplerChannels)),
      sampleRate (neutralShelfSampleRate)
{
}

void SignalChain::prepare (const juce::dsp::ProcessSpec& spec, float oversamplingChoice)
{
    sampleRate = spec.sampleRate;

    for (auto* filter : { &preLowShelf, &preHighShelf, &postLowShelf, &postHighShelf })
    {
        filter->prepare (spec);
        filter->reset();
    }

    oversampling = makeOversampler (oversamplingChoice, spec.maximumBlockSize);
}

std::unique_ptr<SignalChain::Oversampler> SignalChain::makeOversampler (float choice, size_t maximumBlockSize)
{
    // A new oversampler holds one pass-through stage, which is what a choice without stages keeps.
    auto oversampler = std::make_unique<Oversampler> (oversamplerChannels);
    oversampler->setUsingIntegerLatency (true);
    const auto stages = oversamplingStagesFor (choice);

    if (stages > 0)
        oversampler->clearOversamplingStages();

    for (int i = 0; i < stages; ++i)
        oversampler->addOversamplingStage (Oversampler::filterHalfBandPolyphaseIIR,
                                           oversamplingTransitionWidth, oversamplingStopbandDb,
                                           oversamplingTransitionWidth, oversamplingStopbandDb);

    oversampler->initProcessing (maximumBlockSize);
    return oversampler;
}

void SignalChain::exchangeOversampler (std::unique_ptr<Oversampler>& other) noexcept
{
    oversampling.swap (other);
    resetFilters();
}

float SignalChain::getLatencyInSamples() const noexcept
{
    return oversampling->getLatencyInSamples();
}

size_t SignalChain::getOversamplingFactor() const noexcept
{
    return oversampling->getOversamplingFactor();
}

void SignalChain::process (juce::dsp::AudioBlock<float> block, size_t saturatedChannels, const SaturationStage& stage,
                           float colour, bool oversampled) noexcept
{
    updateFilterCoefficients (colour);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    preHighShelf.process (context);
    preLowShelf.process (context);

    if (oversampled)
    {
        auto upsampled = oversampling->processSamplesUp (block);
        saturate (upsampled.getSubsetChannelBlock (0, juce::jmin (saturatedChannels, upsampled.getNumChannels())), stage);
        oversampling->processSamplesDown (block);
    }
    else
    {
        saturate (block.getSubsetChannelBlock (0, saturatedChannels), stage);
    }

    postHighShelf.process (context);
    postLowShelf.process (context);
}

void SignalChain::reset() noexcept
{
    resetFilters();
    oversampling->reset();
}

void SignalChain::resetFilters() noexcept
{
    for (auto* filter : { &preLowShelf, &preHighShelf, &postLowShelf, &postHighShelf })
        filter->reset();
}

void SignalChain::updateFilterCoefficients (float colour) noexcept
{
    // Assigning the raw values into the shared coefficient objects normalises them without
    // allocating.
    const auto corner = ColourFilters::cornerFrequency (colour, sampleRate);

    *preHighShelf.state = ColourFilters::preHighShelf (sampleRate, corner);
    *preLowShelf.state = ColourFilters::preLowShelf (sampleRate, corner);
    *postHighShelf.state = ColourFilters::postHighShelf (sampleRate, corner);
    *postLowShelf.state = ColourFilters::postLowShelf (sampleRate, corner);
}

const SignalChain::Filter& SignalChain::getShelf (Shelf shelf) const noexcept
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
