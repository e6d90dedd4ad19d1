#include "PluginProcessor.h"
#include "dsp/BiquadPair.h"
#include "dsp/ColourFilters.h"
#include "dsp/HalfBandOversampler.h"
#include "state/OversamplingChoices.h"
#include "state/ParameterIDs.h"
#include "support/JuceChain.h"

#include <benchmark/benchmark.h>

#include <cmath>

// What one 512-sample stereo block at 48 kHz costs the processor, next to its floor: the chain's own
// shelves and oversampler with one arctangent of the driven signal per oversampled sample as the
// whole curve, which is what the processor would cost if the gain staging, the meters, the checks
// and the bypass delay were free. The same floor built from JUCE's own filters and oversampler, as
// release 1.0.4 ran them, shows what the chain's own parts save. Arguments: the oversampling choice 1 to 4.
// A decaying tail (one loud block, then silence while the filter and oversampler states die away
// through the range where floats turn denormal) is measured beside the steady input.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;
    constexpr int switchSequenceTicks = 15;
    constexpr float drive = 5.0f;

    juce::AudioBuffer<float> makeInput()
    {
        juce::AudioBuffer<float> input (numChannels, blockSize);
        juce::Random random (42);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i + channel)) + 0.1f * (random.nextFloat() - 0.5f));

        return input;
    }

    void copyInto (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, input, channel, 0, blockSize);
    }

    void setParameter (VelorinaAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    int oversamplingStages (float choice)
    {
        return OversamplingChoices::choices[OversamplingChoices::indexInEffect (choice)].stages();
    }

    // Blocks per cycle of the decaying tail: one loud block and 0.68 s of silence after it.
    constexpr int tailCycleBlocks = 64;

    void prepareForBenchmark (VelorinaAudioProcessor& processor, float choice)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        setParameter (processor, ParameterIDs::intensity, 100.0f);
        setParameter (processor, ParameterIDs::saturation, drive);
        setParameter (processor, ParameterIDs::gainCompensation, 1.0f);
        setParameter (processor, ParameterIDs::oversampling, choice);

        for (int tick = 0; tick < switchSequenceTicks; ++tick)
            processor.timerCallback();
    }

    void setItemsProcessed (benchmark::State& state)
    {
        state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * blockSize);
    }
}

static void BM_ProcessBlock (benchmark::State& state)
{
    VelorinaAudioProcessor processor;
    prepareForBenchmark (processor, static_cast<float> (state.range (0)));

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        copyInto (buffer, input);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setItemsProcessed (state);
}

static void BM_ProcessBlockDecayingTail (benchmark::State& state)
{
    VelorinaAudioProcessor processor;
    prepareForBenchmark (processor, static_cast<float> (state.range (0)));

    // Twice full scale, so that the tail starts from the loudest the curve and the filters give.
    auto loud = makeInput();
    loud.applyGain (2.0f);
    juce::AudioBuffer<float> silence (numChannels, blockSize);
    silence.clear();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    int blockInCycle = 0;

    for (auto _ : state)
    {
        copyInto (buffer, blockInCycle == 0 ? loud : silence);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        blockInCycle = (blockInCycle + 1) % tailCycleBlocks;
    }

    setItemsProcessed (state);
}

static void BM_Floor (benchmark::State& state)
{
    const auto stages = oversamplingStages (static_cast<float> (state.range (0)));
    BiquadPair emphasis, deEmphasis;
    const auto corner = ColourFilters::cornerAtUnitColour;
    const juce::dsp::IIR::Coefficients<float> preHigh (ColourFilters::preHighShelf (sampleRate, corner)), preLow (ColourFilters::preLowShelf (sampleRate, corner)),
        postHigh (ColourFilters::postHighShelf (sampleRate, corner)), postLow (ColourFilters::postLowShelf (sampleRate, corner));
    emphasis.setCoefficients (preHigh.getRawCoefficients(), preLow.getRawCoefficients());
    deEmphasis.setCoefficients (postHigh.getRawCoefficients(), postLow.getRawCoefficients());

    HalfBandOversampler oversampler;
    oversampler.prepare (stages, blockSize);

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::ScopedNoDenormals noDenormals;

    auto saturate = [] (float* samples, size_t numSamples) {
        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = std::atan (drive * samples[i]);
    };

    for (auto _ : state)
    {
        copyInto (buffer, input);
        juce::dsp::AudioBlock<float> block (buffer);
        emphasis.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);

        if (stages > 0)
            oversampler.process (block, [&] (float* frames, size_t numFrames) { saturate (frames, numChannels * numFrames); });
        else
        {
            for (int channel = 0; channel < numChannels; ++channel)
                saturate (buffer.getWritePointer (channel), blockSize);
        }

        deEmphasis.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setItemsProcessed (state);
}

static void BM_FloorWithJuceParts (benchmark::State& state)
{
    const auto stages = oversamplingStages (static_cast<float> (state.range (0)));
    JuceChain chain (sampleRate, blockSize, numChannels, stages);

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        copyInto (buffer, input);
        chain.process (juce::dsp::AudioBlock<float> (buffer), 1.0f, stages > 0, [] (float x) { return std::atan (drive * x); });
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setItemsProcessed (state);
}

BENCHMARK (BM_ProcessBlock)->DenseRange (1, 4);
BENCHMARK (BM_ProcessBlockDecayingTail)->Arg (1)->Arg (4);
BENCHMARK (BM_Floor)->DenseRange (1, 4);
BENCHMARK (BM_FloorWithJuceParts)->DenseRange (1, 4);
