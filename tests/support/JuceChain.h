#pragma once

#include "dsp/ColourFilters.h"

#include <juce_dsp/juce_dsp.h>

// The chain as release 1.0.4 ran it: JUCE's own shelf filters and oversampler, built as the chain
// builds its own and designed on every block, around a per-sample function. The reference for the
// chain's samples (the tests) and for what its parts cost (the benchmarks).
class JuceChain
{
public:
    // No stages gives the pass-through oversampler that the choice "off" builds.
    JuceChain (double rate, int maximumBlockSize, int numChannels, int oversamplingStages)
        : sampleRate (rate)
    {
        const juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (maximumBlockSize), static_cast<juce::uint32> (numChannels) };

        for (auto* filter : { &preHigh, &preLow, &postHigh, &postLow })
            filter->prepare (spec);

        oversampling.clearOversamplingStages();

        if (oversamplingStages == 0)
            oversampling.addDummyOversamplingStage();

        for (int i = 0; i < oversamplingStages; ++i)
            oversampling.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.005f, -90.0f, 0.005f, -90.0f);

        oversampling.initProcessing (static_cast<size_t> (maximumBlockSize));
    }

    // Runs the block through the shelves, and perSample on every sample between them, at the
    // oversampled rate if asked.
    template <typename PerSample>
    void process (juce::dsp::AudioBlock<float> block, float colour, bool oversampled, PerSample&& perSample)
    {
        const auto corner = ColourFilters::cornerFrequency (colour, sampleRate);
        *preHigh.state = ColourFilters::preHighShelf (sampleRate, corner);
        *preLow.state = ColourFilters::preLowShelf (sampleRate, corner);
        *postHigh.state = ColourFilters::postHighShelf (sampleRate, corner);
        *postLow.state = ColourFilters::postLowShelf (sampleRate, corner);

        const juce::dsp::ProcessContextReplacing<float> context (block);
        preHigh.process (context);
        preLow.process (context);

        auto saturate = [&perSample] (juce::dsp::AudioBlock<float> samples) {
            for (size_t channel = 0; channel < samples.getNumChannels(); ++channel)
            {
                auto* channelSamples = samples.getChannelPointer (channel);

                for (size_t i = 0; i < samples.getNumSamples(); ++i)
                    channelSamples[i] = perSample (channelSamples[i]);
            }
        };

        if (oversampled)
        {
            saturate (oversampling.processSamplesUp (block));
            oversampling.processSamplesDown (block);
        }
        else
        {
            saturate (block);
        }

        postHigh.process (context);
        postLow.process (context);
    }

private:
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    double sampleRate;
    Filter preHigh, preLow, postHigh, postLow;
    juce::dsp::Oversampling<float> oversampling { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true };
};
