#pragma once

#include "Lanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The chain's oversampler: factor-2 stages of JUCE's polyphase IIR half-band design, its latency
// made a whole number of samples by a fractional delay at the host rate, giving the very samples
// of juce::dsp::Oversampling<float> built with the same stages. Each stage runs both channels and
// both polyphase paths side by side in four lanes, on frames interleaved left, right; a mono block
// runs with a silent right channel. Prepared (allocating) off the audio thread, processed without
// allocating.
class HalfBandOversampler
{
public:
    // The design of every stage, up and down, and the allpass sections it gives each of a stage's
    // two polyphase paths (SignalChainTest fails at once should a JUCE version give others).
    static constexpr float transitionWidth = 0.005f;
    static constexpr float stopbandDb = -90.0f;
    static constexpr size_t sectionsPerPath = 6;

    // Builds numStages stages (none gives a factor of 1) for blocks of up to maximumBlockSize
    // frames, and clears every state.
    void prepare (int numStages, size_t maximumBlockSize);

    void reset() noexcept;

    size_t getOversamplingFactor() const noexcept { return size_t { 1 } << stages.size(); }

    // The delay it adds, in samples at the host rate: a whole number.
    float getLatencyInSamples() const noexcept { return latency; }

    // Up-samples the block's one or two channels and returns its frames at the oversampled rate,
    // left and right interleaved, getOversamplingFactor() times as many as the block has, for the
    // caller to change in place before processDown. Null before the first preparation.
    float* processUp (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Down-samples the frames that processUp returned into the block.
    void processDown (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    using Float4 = Lanes::Float4;
    using Sections = std::array<Float4, sectionsPerPath>;

    // Lanes: the direct path on the left and the right channel, then the delayed path on both.
    struct Stage
    {
        Sections coefficients;
        Sections upStates {}, downStates {};

        // Lanes 2 and 3: the delayed path's output of the last frame down-sampled.
        Float4 lastDelayedOutput {};

        // The stage's frames at its own rate: what its up-sampling gives, its down-sampling takes.
        std::vector<float> frames;
    };

    void prepareFractionalDelay (float uncompensatedLatency) noexcept;
    void upsample (Stage& stage, const float* input, size_t numFrames) noexcept;
    void downsample (Stage& stage, float* output, size_t numFrames) noexcept;
    void delayInto (juce::dsp::AudioBlock<float>& block) noexcept;
    float* hostRateFrames() noexcept { return hostFrames.data() + 2 * historyFrames; }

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
