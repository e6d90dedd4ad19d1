#include "SignalChain.h"

#include "ColourFilters.h"

namespace
{
    // One oversampler for each choice, in the choices' order; a value between two choices
    // (automation) runs as "Oversampling Off" does, with no stage.
    size_t oversamplerIndexFor (float choice) noexcept
    {
        return OversamplingChoices::indexInEffect (choice);
    }

    // Until the first block designs the shelves, the emphasis pair holds unit-gain shelves.
    constexpr double neutralShelfSampleRate = 44100.0;
    constexpr float neutralShelfFrequency = 2000.0f;
    constexpr float neutralShelfQ = 1.0f;
    constexpr float unitGain = 1.0f;

    // Up to this many frames of two channels go through the stage together: one register or two of
    // lanes, where each channel on its own would leave most of its lanes unused.
    constexpr size_t framesSaturatedTogether = 8;

    void saturate (juce::dsp::AudioBlock<float> block, const SaturationStage& stage) noexcept
    {
        const auto numFrames = block.getNumSamples();

        if (block.getNumChannels() == 2 && numFrames <= framesSaturatedTogether)
        {
            auto* left = block.getChannelPointer (0);
            auto* right = block.getChannelPointer (1);
            float together[2 * framesSaturatedTogether];

            for (size_t i = 0; i < numFrames; ++i)
            {
                together[i] = left[i];
                together[numFrames + i] = right[i];
            }

            stage.process (together, 2 * numFrames);

            for (size_t i = 0; i < numFrames; ++i)
            {
                left[i] = together[i];
                right[i] = together[numFrames + i];
            }

            return;
        }

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            stage.process (block.getChannelPointer (channel), numFrames);
    }

    // Frames interleaved left, right: both channels' samples lie side by side, one channel's
    // every other one.
    void saturateFrames (float* frames, size_t numFrames, size_t saturatedChannels, const SaturationStage& stage) noexcept
    {
        // With both channels saturated the interleaving does not matter, so all 2 * numFrames
        // samples go through in one run. With one channel, a stride of 2 from the first left
        // sample steps over the right ones; with none, the frames stay as they are.
        if (saturatedChannels >= 2)
            stage.process (frames, 2 * numFrames);
        else if (saturatedChannels == 1)
            stage.process (frames, numFrames, 2);
    }
}

SignalChain::SignalChain()
    : preLowShelf (*ShelfDesign::makeLowShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      preHighShelf (*ShelfDesign::makeHighShelf (neutralShelfSampleRate, neutralShelfFrequency, neutralShelfQ, unitGain)),
      sampleRate (neutralShelfSampleRate)
{
}

void SignalChain::prepare (const juce::dsp::ProcessSpec& spec, float oversamplingChoice)
{
    sampleRate = spec.sampleRate;
    designedCorner = 0.0f;

    // Their design does not depend on the rate: a preparation for the same block length only clears
    // them, each as it is selected.
    if (spec.maximumBlockSize != oversamplersBlockSize)
    {
        for (size_t index = 0; index < oversamplers.size(); ++index)
            oversamplers[index].prepare (OversamplingChoices::choices[index].stages(), spec.maximumBlockSize);

        oversamplersBlockSize = spec.maximumBlockSize;
    }

    selectOversampler (oversamplingChoice);
}

void SignalChain::selectOversampler (float choice) noexcept
{
    oversampler = &oversamplers[oversamplerIndexFor (choice)];
    oversampler->reset();
    resetFilters();
}

const SignalChain::Oversampler& SignalChain::oversamplerFor (float choice) const noexcept
{
    return oversamplers[oversamplerIndexFor (choice)];
}

float SignalChain::getLatencyInSamples() const noexcept
{
    return oversampler->getLatencyInSamples();
}

size_t SignalChain::getOversamplingFactor() const noexcept
{
    return oversampler->getOversamplingFactor();
}

float SignalChain::getLatencyInSamples (float choice) const noexcept
{
    return oversamplerFor (choice).getLatencyInSamples();
}

size_t SignalChain::getOversamplingFactor (float choice) const noexcept
{
    return oversamplerFor (choice).getOversamplingFactor();
}

float SignalChain::getLongestLatencyInSamples() const noexcept
{
    auto longest = 0.0f;

    for (auto& each : oversamplers)
        longest = juce::jmax (longest, each.getLatencyInSamples());

    return longest;
}

void SignalChain::process (juce::dsp::AudioBlock<float> block, size_t saturatedChannels, const SaturationStage& stage,
                           float colour, bool oversampled) noexcept
{
    if (block.getNumChannels() == 0)
        return;

    if (! filtersAreDesignedFor (colour))
        updateFilterCoefficients (colour);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    emphasis.process (left, right, block.getNumSamples());

    if (oversampled)
    {
        const auto channels = juce::jmin (saturatedChannels, block.getNumChannels());
        oversampler->process (block, [&] (float* frames, size_t numFrames) { saturateFrames (frames, numFrames, channels, stage); });
    }
    else
    {
        saturate (block.getSubsetChannelBlock (0, saturatedChannels), stage);
    }

    deEmphasis.process (left, right, block.getNumSamples());
}

void SignalChain::reset() noexcept
{
    resetFilters();
    oversampler->reset();
}

void SignalChain::resetFilters() noexcept
{
    emphasis.reset();
    deEmphasis.reset();
}

void SignalChain::updateFilterCoefficients (float colour) noexcept
{
    designedColour = colour;
    designedRate = sampleRate;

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
        // The last case leaves the switch for the return below it, which gives the function a
        // result on every path.
        case Shelf::postLow: break;
    }

    return postLowShelf;
}
