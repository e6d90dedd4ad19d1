#include "HalfBandOversampler.h"

namespace
{
    using Float4 = Lanes::Float4;

    // JUCE's oversampler and its Thiran delay line keep a fractional delay at least this long.
    constexpr float shortestFractionalDelay = 0.618f;

    // The allpass sections of one stage as juce::dsp::Oversampling lays them out: the direct
    // path's, then the delayed path's after its plain one-sample delay, the list split at its
    // middle into the two paths.
    std::vector<float> sectionCoefficients()
    {
        const auto design = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (HalfBandOversampler::transitionWidth,
                                                                                                            HalfBandOversampler::stopbandDb);
        std::vector<float> coefficients;

        for (int i = 0; i < design.directPath.size(); ++i)
            coefficients.push_back (design.directPath.getObjectPointer (i)->coefficients[0]);

        for (int i = 1; i < design.delayedPath.size(); ++i)
            coefficients.push_back (design.delayedPath.getObjectPointer (i)->coefficients[0]);

        return coefficients;
    }

    // The latency of JUCE's oversampler with these stages before it makes it a whole number.
    float uncompensatedLatency (int numStages)
    {
        juce::dsp::Oversampling<float> reference (1);
        reference.clearOversamplingStages();

        for (int i = 0; i < numStages; ++i)
            reference.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                            HalfBandOversampler::transitionWidth, HalfBandOversampler::stopbandDb,
                                            HalfBandOversampler::transitionWidth, HalfBandOversampler::stopbandDb);

        reference.setUsingIntegerLatency (false);
        return reference.getLatencyInSamples();
    }

    // One allpass section of a path, as JUCE's stage computes it in each lane.
    inline Float4 allpass (Float4 coefficient, Float4& state, Float4 input) noexcept
    {
        const auto output = coefficient * input + state;
        state = input - coefficient * output;
        return output;
    }

    template <typename Sections>
    inline Float4 throughSections (const Sections& coefficients, Sections& states, Float4 input) noexcept
    {
        for (size_t i = 0; i < coefficients.size(); ++i)
            input = allpass (coefficients[i], states[i], input);

        return input;
    }
}

void HalfBandOversampler::prepare (int numStages, size_t maximumBlockSize)
{
    const auto coefficients = sectionCoefficients();
    const auto directSections = coefficients.size() - coefficients.size() / 2;
    jassert (directSections == sectionsPerPath && coefficients.size() == 2 * sectionsPerPath);

    stages.resize (static_cast<size_t> (juce::jmax (0, numStages)));
    auto frames = maximumBlockSize;

    for (auto& stage : stages)
    {
        for (size_t i = 0; i < sectionsPerPath; ++i)
        {
            const auto direct = coefficients[i], delayed = coefficients[directSections + i];
            stage.coefficients[i] = Float4 { direct, direct, delayed, delayed };
        }

        frames *= 2;
        stage.frames.assign (2 * frames, 0.0f);
    }

    prepareFractionalDelay (uncompensatedLatency (numStages));
    hostFrames.assign (2 * (historyFrames + maximumBlockSize), 0.0f);
    reset();
}

void HalfBandOversampler::prepareFractionalDelay (float uncompensated) noexcept
{
    // As juce::dsp::Oversampling makes its latency whole: a fractional delay added, which its
    // Thiran delay line turns into a whole delay and an allpass.
    auto fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));

    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < shortestFractionalDelay)
        fractionalDelay += 1.0f;

    latency = uncompensated + fractionalDelay;
    fractionallyDelayed = fractionalDelay > 0.0f;

    auto whole = static_cast<int> (std::floor (fractionalDelay));
    auto fraction = fractionalDelay - static_cast<float> (whole);

    if (fraction < shortestFractionalDelay && whole >= 1)
    {
        fraction++;
        whole--;
    }

    allpassCoefficient = (1.0f - fraction) / (1.0f + fraction);
    historyFrames = static_cast<size_t> (whole) + 1;
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.upStates = {};
        stage.downStates = {};
        stage.lastDelayedOutput = Float4 {};
    }

    std::fill (hostFrames.begin(), hostFrames.end(), 0.0f);
    delayOutput = Float4 {};
}

float* HalfBandOversampler::processUp (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (hostFrames.empty())
        return nullptr;

    const auto numFrames = block.getNumSamples();
    jassert (block.getNumChannels() <= 2 && 2 * (historyFrames + numFrames) <= hostFrames.size());

    auto* frames = hostRateFrames();
    const auto* left = block.getChannelPointer (0);
    const auto* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    for (size_t i = 0; i < numFrames; ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right != nullptr ? right[i] : 0.0f;
    }

    for (size_t i = 0; i < stages.size(); ++i)
    {
        upsample (stages[i], frames, numFrames << i);
        frames = stages[i].frames.data();
    }

    return frames;
}

void HalfBandOversampler::processDown (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (hostFrames.empty())
        return;

    const auto numFrames = block.getNumSamples();

    for (auto i = stages.size(); i-- > 0;)
        downsample (stages[i], i == 0 ? hostRateFrames() : stages[i - 1].frames.data(), numFrames << i);

    if (fractionallyDelayed)
    {
        delayInto (block);
        return;
    }

    const auto* frames = hostRateFrames();
    auto* left = block.getChannelPointer (0);
    auto* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    for (size_t i = 0; i < numFrames; ++i)
    {
        left[i] = frames[2 * i];

        if (right != nullptr)
            right[i] = frames[2 * i + 1];
    }
}

void HalfBandOversampler::upsample (Stage& stage, const float* input, size_t numFrames) noexcept
{
    // Locals, so that the sections' coefficients and states stay in registers.
    const auto coefficients = stage.coefficients;
    auto states = stage.upStates;
    auto* output = stage.frames.data();

    // Both paths filter the same input; the direct path gives the even output frame, the delayed
    // path the odd one, which are the four lanes as they lie in memory.
    for (size_t i = 0; i < numFrames; ++i)
        Lanes::store (output + 4 * i, throughSections (coefficients, states, Lanes::loadPairTwice (input + 2 * i)));

    stage.upStates = states;
}

void HalfBandOversampler::downsample (Stage& stage, float* output, size_t numFrames) noexcept
{
    const auto coefficients = stage.coefficients;
    auto states = stage.downStates;
    auto lastDelayed = stage.lastDelayedOutput;
    const auto* input = stage.frames.data();

    // The even frame enters the direct path, the odd one the delayed path; each output frame is
    // the mean of the direct path's output and the delayed path's output of the frame before.
    for (size_t i = 0; i < numFrames; ++i)
    {
        const auto filtered = throughSections (coefficients, states, Lanes::load (input + 4 * i));
        Lanes::storeLowPair (output + 2 * i, (Lanes::highPairs (lastDelayed, lastDelayed) + filtered) * 0.5f);
        lastDelayed = filtered;
    }

    stage.downStates = states;
    stage.lastDelayedOutput = lastDelayed;
}

void HalfBandOversampler::delayInto (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numFrames = block.getNumSamples();
    auto* left = block.getChannelPointer (0);
    auto* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;
    const Float4 alpha = Float4 {} + allpassCoefficient;
    auto output = delayOutput;

    // The history is as long as the whole delay and one frame more, so output frame i reads the
    // frame the whole delay earlier at i + 1 of the buffer and the one before that at i.
    const auto* frames = hostFrames.data();

    for (size_t i = 0; i < numFrames; ++i)
    {
        const auto newer = Lanes::loadPairTwice (frames + 2 * (i + 1));
        const auto older = Lanes::loadPairTwice (frames + 2 * i);
        output = older + alpha * (newer - output);
        left[i] = output[0];

        if (right != nullptr)
            right[i] = output[1];
    }

    delayOutput = output;

    // The last frames stay for the next block to read.
    std::memmove (hostFrames.data(), hostFrames.data() + 2 * numFrames, 2 * historyFrames * sizeof (float));
}
