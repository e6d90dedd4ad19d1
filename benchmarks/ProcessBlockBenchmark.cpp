#include "PluginProcessor.h"
#include "dsp/ColourFilters.h"
#include "state/ParameterIDs.h"

#include <benchmark/benchmark.h>

#include <cmath>

// What one 512-sample stereo block at 48 kHz costs the processor, next to the least any
// implementation of this chain must spend: the same oversampler up and down, one arctangent of the
// driven signal per oversampled sample and the four shelving filters. Arguments: the oversampling choice 1 to 4.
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
        return choice > 1.0f ? static_cast<int> (choice) : 0;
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
    const auto choice = static_cast<float> (state.range (0));
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    Filter preHigh, preLow, postHigh, postLow;
    const auto corner = ColourFilters::cornerAtUnitColour;
    *preHigh.state = ColourFilters::preHighShelf (sampleRate, corner);
    *preLow.state = ColourFilters::preLowShelf (sampleRate, corner);
    *postHigh.state = ColourFilters::postHighShelf (sampleRate, corner);
    *postLow.state = ColourFilters::postLowShelf (sampleRate, corner);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) };
    for (auto* filter : { &preHigh, &preLow, &postHigh, &postLow })
        filter->prepare (spec);

    juce::dsp::Oversampling<float> oversampling (numChannels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    oversampling.clearOversamplingStages();
    if (oversamplingStages (choice) == 0)
        oversampling.addDummyOversamplingStage();
    for (int i = 0; i < oversamplingStages (choice); ++i)
        oversampling.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.005f, -90.0f, 0.005f, -90.0f);
    oversampling.initProcessing (blockSize);

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::ScopedNoDenormals noDenormals;

    auto saturate = [] (juce::dsp::AudioBlock<float> block) {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                samples[i] = std::atan (drive * samples[i]);
        }
    };

    for (auto _ : state)
    {
        copyInto (buffer, input);
        juce::dsp::AudioBlock<float> block (buffer);
        const juce::dsp::ProcessContextReplacing<float> context (block);
        preHigh.process (context);
        preLow.process (context);

        if (choice > 1.0f)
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
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setItemsProcessed (state);
}

BENCHMARK (BM_ProcessBlock)->DenseRange (1, 4);
BENCHMARK (BM_ProcessBlockDecayingTail)->Arg (1)->Arg (4);
BENCHMARK (BM_Floor)->DenseRange (1, 4);
