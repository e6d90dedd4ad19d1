#include "HalfBandOversampler.h"

#include "Avx2Kernels.h"
#include "InstructionSet.h"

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

    // Out of line, so that the rounds' bookkeeping stays small around it.
    [[gnu::noinline]] void baselineHalfBand (HalfBandSections& sections, const HalfBandRuns& runs) noexcept
    {
        HalfBandLanes::run<Lanes::Float4Pair> (sections, runs);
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
            stage.sections.coefficients[i] = Float4 { direct, direct, delayed, delayed };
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
        std::fill (std::begin (stage.sections.upStates), std::end (stage.sections.upStates), Float4 {});
        std::fill (std::begin (stage.sections.downStates), std::end (stage.sections.downStates), Float4 {});
        stage.sections.lastDelayedOutput = Float4 {};
    }

    std::fill (hostFrames.begin(), hostFrames.end(), 0.0f);
    delayOutput = Float4 {};
}

bool HalfBandOversampler::takeInput (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (hostFrames.empty())
        return false;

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

    return true;
}

void HalfBandOversampler::runStages (size_t round, size_t numFrames) noexcept
{
    using Index = std::ptrdiff_t;
    const auto numRuns = static_cast<Index> ((numFrames + runFrames - 1) / runFrames);
    const auto numStages = static_cast<Index> (stages.size());
    const auto r = static_cast<Index> (round);
#if VELORINA_AVX2_KERNELS
    const auto avx2 = InstructionSets::active() == InstructionSet::avx2;
#endif

    // Every stage up-samples run r while there is one; stage k down-samples run r - (numStages - k)
    // where there is such a run, which holds for the stages from firstDown to endDown.
    const auto up = r < numRuns;
    const auto firstDown = juce::jmax (Index { 0 }, numStages - r);
    const auto endDown = juce::jmin (numStages, numStages - r + numRuns);

    for (auto k = up ? Index { 0 } : firstDown; k < (up ? numStages : endDown); ++k)
    {
        auto* below = framesBelow (static_cast<size_t> (k));
        auto* own = stages[static_cast<size_t> (k)].frames.data();
        HalfBandRuns runs {};

        // The first frame and the number of frames of a run at the stage's lower rate.
        auto framesOf = [&] (Index run) {
            const auto first = static_cast<size_t> (run) * runFrames;
            return std::pair { first << k, juce::jmin (runFrames, numFrames - first) << k };
        };

        if (up)
        {
            const auto [first, count] = framesOf (r);
            runs.upInput = below + 2 * first;
            runs.upOutput = own + 4 * first;
            runs.upFrames = count;
        }

        if (k >= firstDown && k < endDown)
        {
            const auto [first, count] = framesOf (r - (numStages - k));
            runs.downInput = own + 4 * first;
            runs.downOutput = below + 2 * first;
            runs.downFrames = count;
        }

#if VELORINA_AVX2_KERNELS
        if (avx2)
        {
            Avx2Kernels::halfBand (stages[static_cast<size_t> (k)].sections, runs);
            continue;
        }
#endif

        baselineHalfBand (stages[static_cast<size_t> (k)].sections, runs);
    }
}

void HalfBandOversampler::giveOutput (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (fractionallyDelayed)
    {
        delayInto (block);
        return;
    }

    const auto numFrames = block.getNumSamples();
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
