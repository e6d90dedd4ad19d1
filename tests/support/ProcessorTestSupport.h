#pragma once

#include "PluginProcessor.h"
#include "host/HostSession.h"
#include "state/ParameterIDs.h"
#include "support/ProcessorInternals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

// Small helpers the processor tests share: driving parameters the way a host does, finishing the
// oversampling switch sequence by calling the timer, and making test signals.
namespace ProcessorTestSupport
{
    // The state of the oversampling switch and of the oversampler it rebuilds.
    inline bool oversamplerInPath (const VelorinaAudioProcessor& p) { return ProcessorInternals::oversamplingSwitch (p).isOversamplerInPath(); }
    inline bool switchPending (const VelorinaAudioProcessor& p) { return ProcessorInternals::oversamplingSwitch (p).isPending(); }
    inline int switchTick (const VelorinaAudioProcessor& p) { return ProcessorInternals::oversamplingSwitch (p).getTickCount(); }
    inline size_t oversamplingFactor (const VelorinaAudioProcessor& p) { return static_cast<size_t> (p.getOversamplingFactor()); }
    inline float chainLatency (const VelorinaAudioProcessor& p) { return ProcessorInternals::chain (p).getLatencyInSamples(); }
    inline double preparedSampleRate (const VelorinaAudioProcessor& p) { return ProcessorInternals::preparedSampleRate (p); }
    inline int preparedBlockSize (const VelorinaAudioProcessor& p) { return ProcessorInternals::preparedBlockSize (p); }

    // The control members: as they stand, as the last block ran with them, and the three the
    // snapshot leaves out.
    inline const ControlValues& controlsOf (const VelorinaAudioProcessor& p) { return ProcessorInternals::controls (p); }
    inline const ControlValues& lastBlockControlsOf (const VelorinaAudioProcessor& p) { return ProcessorInternals::lastBlockControls (p); }
    inline float inputDbOf (const VelorinaAudioProcessor& p) { return ProcessorInternals::inputDb (p); }
    inline float colorAmountOf (const VelorinaAudioProcessor& p) { return ProcessorInternals::colorAmount (p); }
    inline bool gainCompensationOnOf (const VelorinaAudioProcessor& p) { return ProcessorInternals::gainCompensationOn (p); }

    inline const SignalChain::ShelfDesign& shelf (const VelorinaAudioProcessor& p, SignalChain::Shelf which)
    {
        return ProcessorInternals::chain (p).getShelf (which);
    }

    // The four shelves in the order the samples pass them.
    inline std::array<const SignalChain::ShelfDesign*, 4> allShelves (const VelorinaAudioProcessor& p)
    {
        using Shelf = SignalChain::Shelf;
        return { &shelf (p, Shelf::preHigh), &shelf (p, Shelf::preLow), &shelf (p, Shelf::postHigh), &shelf (p, Shelf::postLow) };
    }

    inline constexpr int switchSequenceTicks = 15;

    inline void setParameter (VelorinaAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline float parameterValue (VelorinaAudioProcessor& processor, const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    inline void tick (VelorinaAudioProcessor& processor, int times)
    {
        for (int i = 0; i < times; ++i)
            processor.timerCallback();
    }

    // A block of silence, as hosts keep sending while nothing plays.
    inline void playSilence (VelorinaAudioProcessor& processor, int numSamples)
    {
        juce::AudioBuffer<float> silence (processor.getTotalNumOutputChannels(), numSamples);
        silence.clear();
        HostSession (processor).process (silence);
    }

    // Chooses the oversampling, prepares (which puts the choice in force) and plays a block of
    // silence, as a host does before anything else: a change after this goes through the switch.
    inline void prepareWithChoice (VelorinaAudioProcessor& processor, double sampleRate, int blockSize, float choice)
    {
        setParameter (processor, ParameterIDs::oversampling, choice);
        HostSession (processor).prepare (sampleRate, blockSize);
        playSilence (processor, blockSize);
    }

    // A few sines and a little deterministic noise: broadband, below full scale, different per channel.
    inline juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate, float peak = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (1234);
        const double frequencies[] { 97.0, 440.0, 2310.0, 9100.0 };

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                double sum = 0.0;

                for (auto f : frequencies)
                    sum += std::sin (juce::MathConstants<double>::twoPi * f * (1.0 + 0.1 * channel) * i / sampleRate);

                const auto noise = random.nextFloat() * 2.0f - 1.0f;
                buffer.setSample (channel, i, peak * (0.8f * static_cast<float> (sum / 4.0) + 0.2f * noise));
            }

        return buffer;
    }

    inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

        return buffer;
    }

    // Runs the buffer through processBlock in host-sized blocks, as a plug-in wrapper would.
    inline void processInBlocks (VelorinaAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        HostSession session (processor);

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            session.process (block);
        }
    }

    // Whether every channel of the output is the input delayed by exactly the given number of
    // samples, silence before it, sample for sample.
    inline ::testing::AssertionResult isDelayedCopy (const juce::AudioBuffer<float>& input,
                                                     const juce::AudioBuffer<float>& output, int delay)
    {
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (output.getSample (channel, i) != (i < delay ? 0.0f : input.getSample (channel, i - delay)))
                    return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << " differs";

        return ::testing::AssertionSuccess();
    }
}
