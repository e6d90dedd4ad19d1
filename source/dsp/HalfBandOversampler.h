#pragma once

#include "HalfBandLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The chain's oversampler: factor-2 stages of JUCE's polyphase IIR half-band design, its latency
// made a whole number of samples by a fractional delay at the host rate, giving the very samples
// of juce::dsp::Oversampling<float> built with the same stages. Each stage runs both channels and
// both polyphase paths side by side in four lanes, on frames interleaved left, right; a mono block
// runs with a silent right channel. Prepared (allocating) off the audio thread, processed without
// allocating.
//
// A block runs in rounds of runFrames frames: in each round every stage up-samples one run and
// down-samples an earlier one beside it (HalfBandLanes.h), and the newest run is handed over at the
// oversampled rate in between. A stage down-samples a run once the stage above has, a round later, so
// stage k lags the up-sampling by (number of stages - k) rounds and the last rounds only down-sample.
class HalfBandOversampler
{
public:
    // The design of every stage, up and down, and the allpass sections it gives each of a stage's
    // two polyphase paths (SignalChainTest fails at once should a JUCE version give others).
    static constexpr float transitionWidth = 0.005f;
    static constexpr float stopbandDb = -90.0f;
    static constexpr size_t sectionsPerPath = HalfBandSections::perPath;

    // Builds numStages stages (none gives a factor of 1) for blocks of up to maximumBlockSize
    // frames, and clears every state.
    void prepare (int numStages, size_t maximumBlockSize);

    void reset() noexcept;

    size_t getOversamplingFactor() const noexcept { return size_t { 1 } << stages.size(); }

    // The delay it adds, in samples at the host rate: a whole number.
    float getLatencyInSamples() const noexcept { return latency; }

    // Host-rate frames per run.
    static constexpr size_t runFrames = 16;

    // Up-samples the block's one or two channels, hands its frames at the oversampled rate to
    // transform (float* frames, size_t numFrames), left and right interleaved, one run at a time in
    // order, to change in place, and down-samples them back into the block. Before the first
    // preparation it leaves the block as it is.
    template <typename Transform>
    void process (juce::dsp::AudioBlock<float>& block, Transform&& transform) noexcept
    {
        if (! takeInput (block))
            return;

        const auto numFrames = block.getNumSamples();
        const auto numRuns = (numFrames + runFrames - 1) / runFrames;

        for (size_t round = 0; round < numRuns + stages.size(); ++round)
        {
            runStages (round, numFrames);

            if (round < numRuns)
            {
                const auto first = round * runFrames;
                const auto factor = getOversamplingFactor();
                transform (oversampledFrames() + 2 * factor * first, factor * juce::jmin (runFrames, numFrames - first));
            }
        }

        giveOutput (block);
    }

private:
    using Float4 = Lanes::Float4;

    struct Stage
    {
        HalfBandSections sections;

        // The stage's frames at its own rate: what its up-sampling gives, its down-sampling takes.
        std::vector<float> frames;
    };

    void prepareFractionalDelay (float uncompensatedLatency) noexcept;
    bool takeInput (const juce::dsp::AudioBlock<float>& block) noexcept;
    void runStages (size_t round, size_t numFrames) noexcept;
    void giveOutput (juce::dsp::AudioBlock<float>& block) noexcept;
    void delayInto (juce::dsp::AudioBlock<float>& block) noexcept;
    float* hostRateFrames() noexcept { return hostFrames.data() + 2 * historyFrames; }
    float* framesBelow (size_t stage) noexcept { return stage == 0 ? hostRateFrames() : stages[stage - 1].frames.data(); }
    float* oversampledFrames() noexcept { return framesBelow (stages.size()); }

    std::vector<Stage> stages;
    float latency = 0.0f;

    // The frames at the host rate, after the last historyFrames frames of the block before, which
    // the fractional delay still reads.
    std::vector<float> hostFrames;
    size_t historyFrames = 0;

    // The fractional delay, JUCE's first-order Thiran delay line as the oversampler sets it.
    bool fractionallyDelayed = false;
    float allpassCoefficient = 0.0f;
    Float4 delayOutput {};
};
