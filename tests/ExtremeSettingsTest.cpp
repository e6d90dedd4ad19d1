#include "state/ParameterIDs.h"
#include "support/DelayMeasurement.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace ProcessorTestSupport;

// The rates a host may run at, from the lowest to the highest the renderer accepts, each with a
// block size of its own so that sizes from 1 to 8192 samples are covered.
namespace
{
    struct Setting
    {
        double sampleRate;
        int blockSize;
    };

    constexpr Setting settings[] {
        { 1000.0, 1 },
        { 8000.0, 2 },
        { 11025.0, 3 },
        { 22050.0, 16 },
        { 44100.0, 64 },
        { 48000.0, 31 },
        { 88200.0, 441 },
        { 96000.0, 512 },
        { 176400.0, 1024 },
        { 192000.0, 2048 },
        { 352800.0, 4096 },
        { 384000.0, 8192 },
        { 768000.0, 8192 },
    };

    constexpr float colours[] { 0.1f, 1.0f, 10.0f };

    juce::String describe (const Setting& s)
    {
        return juce::String (s.sampleRate) + " Hz, blocks of " + juce::String (s.blockSize);
    }

    // The corner the colour asks for: 400 Hz x colour, kept between 20 Hz (or a 5000th of the rate,
    // where that is higher) and 0.45 x the rate.
    double expectedCorner (float colour, double sampleRate)
    {
        return juce::jlimit (juce::jmax (20.0, sampleRate / 5000.0), 0.45 * sampleRate, 400.0 * static_cast<double> (colour));
    }

    // The largest pole radius of a normalised biquad 1 + a1 z^-1 + a2 z^-2.
    double largestPoleRadius (const juce::dsp::IIR::Coefficients<float>& c)
    {
        const std::complex<double> a1 = c.coefficients[3], a2 = c.coefficients[4];
        const auto root = std::sqrt (a1 * a1 - 4.0 * a2);
        return juce::jmax (std::abs ((-a1 + root) / 2.0), std::abs ((-a1 - root) / 2.0));
    }

    void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    }

    void processSilence (VelorinaAudioProcessor& processor, int numSamples, int blockSize)
    {
        juce::AudioBuffer<float> silence (2, numSamples);
        silence.clear();
        processInBlocks (processor, silence, blockSize);
    }

    void setLoudestSettings (VelorinaAudioProcessor& processor)
    {
        setParameter (processor, ParameterIDs::input, 12.0f);
        setParameter (processor, ParameterIDs::saturation, 10.0f);
        setParameter (processor, ParameterIDs::intensity, 100.0f);
        setParameter (processor, ParameterIDs::output, 12.0f);
        setParameter (processor, ParameterIDs::gainCompensation, 1.0f);
    }
}

namespace
{
    // Loud noise, then silence: the output must stay finite and fall to (nearly) nothing.
    ::testing::AssertionResult silenceAfterNoiseDecays (VelorinaAudioProcessor& processor, double sampleRate, int blockSize)
    {
        constexpr double noiseSeconds = 0.1, silenceSeconds = 0.5, tailSeconds = 0.01;
        constexpr float nearlyNothing = 1.0e-6f;   // -120 dBFS

        juce::Random random (99);
        juce::AudioBuffer<float> noise (2, static_cast<int> (sampleRate * noiseSeconds));
        fillWithNoise (noise, random);
        processInBlocks (processor, noise, blockSize);

        juce::AudioBuffer<float> silence (2, static_cast<int> (sampleRate * silenceSeconds));
        silence.clear();
        processInBlocks (processor, silence, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < silence.getNumSamples(); ++i)
                if (! std::isfinite (silence.getSample (channel, i)))
                    return ::testing::AssertionFailure() << "not finite at silent sample " << i;

        const auto tailLength = static_cast<int> (sampleRate * tailSeconds);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto tail = silence.getMagnitude (channel, silence.getNumSamples() - tailLength, tailLength);

            if (tail > nearlyNothing)
                return ::testing::AssertionFailure() << "channel " << channel << " still at " << tail << " after "
                                                     << silenceSeconds << " s of silence";
        }

        return ::testing::AssertionSuccess();
    }
}

TEST (ExtremeSettings, TheColourFiltersStayStableWithTheirCornerInRangeAtEveryRate)
{
    constexpr int blockSize = 512;

    for (const auto& setting : settings)
        for (auto colour : colours)
        {
            SCOPED_TRACE (juce::String (setting.sampleRate) + " Hz, colour " + juce::String (colour));
            VelorinaAudioProcessor processor;
            processor.prepareToPlay (setting.sampleRate, blockSize);
            setLoudestSettings (processor);
            setParameter (processor, ParameterIDs::color, colour);

            // One block designs the filters for the rate and the colour.
            juce::AudioBuffer<float> first (2, blockSize);
            first.clear();
            processInBlocks (processor, first, blockSize);

            for (auto* filter : allShelves (processor))
                EXPECT_LT (largestPoleRadius (*filter), 1.0);

            // The emphasis pair reads -1.25 dB at its corner (an octave off would read -4.1 or
            // +1.6 dB). Single-precision shelves a 5000th of the rate up miss it by up to 0.17 dB.
            const auto corner = expectedCorner (colour, setting.sampleRate);
            const auto emphasisDb = [&] (double frequency) {
                return juce::Decibels::gainToDecibels (shelf (processor, SignalChain::Shelf::preHigh).getMagnitudeForFrequency (frequency, setting.sampleRate)
                                                       * shelf (processor, SignalChain::Shelf::preLow).getMagnitudeForFrequency (frequency, setting.sampleRate));
            };
            EXPECT_NEAR (emphasisDb (corner), -1.25, 0.2);

            EXPECT_TRUE (silenceAfterNoiseDecays (processor, setting.sampleRate, blockSize));
        }
}

TEST (ExtremeSettings, SilenceAfterLoudInputFallsToNothingAtEveryBlockSize)
{
    std::vector<Setting> table (std::begin (settings), std::end (settings));
    for (auto tinyBlock : { 1, 2, 3 })
        table.push_back ({ 48000.0, tinyBlock });

    for (const auto& setting : table)
        for (auto colour : colours)
        {
            SCOPED_TRACE (describe (setting) + ", colour " + juce::String (colour));
            VelorinaAudioProcessor processor;
            processor.prepareToPlay (setting.sampleRate, setting.blockSize);
            setLoudestSettings (processor);
            setParameter (processor, ParameterIDs::color, colour);
            EXPECT_TRUE (silenceAfterNoiseDecays (processor, setting.sampleRate, setting.blockSize));
        }
}

namespace
{
    enum class Meter
    {
        input,
        output
    };

    float levelOf (const VelorinaAudioProcessor& processor, Meter meter)
    {
        return meter == Meter::input ? processor.getInputLevelLeft() : processor.getOutputLevelLeft();
    }

    // Whether the meter's signal read at the -100 dB floor in the block just processed.
    bool readsAsSilence (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, Meter meter)
    {
        const auto& measured = meter == Meter::input ? input : output;
        return juce::Decibels::gainToDecibels (measured.getMagnitude (0, 0, measured.getNumSamples()), -100.0f) == -100.0f;
    }
}

TEST (ExtremeSettings, MeterRampsLastTheirStatedLengthAtEveryRate)
{
    // The ramp starts once a block reads at the floor and runs floor (rate x seconds) samples more.
    struct Row
    {
        Meter meter;
        double seconds;
    };
    const Row meters[] { { Meter::input, 1.0 }, { Meter::output, 1.5 } };

    for (const auto& setting : settings)
        for (const auto& row : meters)
        {
            SCOPED_TRACE (describe (setting) + (row.meter == Meter::input ? ", input meter" : ", output meter"));
            const auto rampLength = static_cast<int> (std::floor (setting.sampleRate * row.seconds));
            VelorinaAudioProcessor processor;
            processor.prepareToPlay (setting.sampleRate, setting.blockSize);

            juce::AudioBuffer<float> fullScale (2, setting.blockSize);
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (fullScale.getWritePointer (channel), 1.0f, setting.blockSize);
            processInBlocks (processor, fullScale, setting.blockSize);
            ASSERT_GT (levelOf (processor, row.meter), -10.0f);

            // Silent blocks until the measured signal reads at the floor (the output rings out first).
            const auto maximumRingingBlocks = 1 + static_cast<int> (setting.sampleRate) / setting.blockSize;
            auto quiet = false;
            for (int block = 0; block < maximumRingingBlocks && ! quiet; ++block)
            {
                juce::AudioBuffer<float> input (2, setting.blockSize), output (2, setting.blockSize);
                input.clear();
                output.clear();
                processInBlocks (processor, output, setting.blockSize);
                quiet = readsAsSilence (input, output, row.meter);
            }
            ASSERT_TRUE (quiet);
            const auto startDb = levelOf (processor, row.meter);
            ASSERT_GT (startDb, -100.0f);

            processSilence (processor, rampLength / 2, setting.blockSize);
            EXPECT_NEAR (levelOf (processor, row.meter), startDb + (-100.0f - startDb) * static_cast<float> (rampLength / 2) / static_cast<float> (rampLength), 0.01);

            processSilence (processor, rampLength - 1 - rampLength / 2, setting.blockSize);
            EXPECT_GT (levelOf (processor, row.meter), -100.0f) << "one sample before the ramp's end";

            processSilence (processor, 1, setting.blockSize);
            EXPECT_EQ (levelOf (processor, row.meter), -100.0f) << "at the ramp's end";
        }
}

namespace
{
    // Sines between 1 % and 9 % of the rate, where the oversampler's delay is its reported latency;
    // towards the top of the band its filters delay the audio by more.
    juce::AudioBuffer<float> makeInBandSignal (int numSamples, double sampleRate)
    {
        const double fractionsOfRate[] { 0.011, 0.029, 0.053, 0.087 };
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();

        for (auto fraction : fractionsOfRate)
        {
            const auto sine = makeSine (2, numSamples, sampleRate, fraction * sampleRate, 0.2f);
            for (int channel = 0; channel < 2; ++channel)
                buffer.addFrom (channel, 0, sine, channel, 0, numSamples);
        }

        return buffer;
    }
}

TEST (ExtremeSettings, TheReportedLatencyIsTheDelayOfTheAudioAtEveryRateAndFactor)
{
    constexpr int signalLength = 4096, maximumDelay = 300;

    for (const auto& setting : settings)
        for (auto choice : { 1.0f, 2.0f, 3.0f, 4.0f })
        {
            SCOPED_TRACE (describe (setting) + ", choice " + juce::String (choice));
            VelorinaAudioProcessor processor;
            prepareWithChoice (processor, setting.sampleRate, setting.blockSize, choice);
            const auto stages = choice > 1.0f ? static_cast<int> (choice) : 0;
            EXPECT_EQ (processor.getLatencySamples(), DelayMeasurement::referenceOversamplerLatency (stages, setting.blockSize));

            // At intensity 0 the chain is linear, so the best-fitting delay is the path's delay.
            const auto input = makeInBandSignal (signalLength, setting.sampleRate);
            auto output = input;
            processInBlocks (processor, output, setting.blockSize);
            EXPECT_EQ (DelayMeasurement::bestFittingDelay (input, output, signalLength / 2, signalLength, maximumDelay),
                       processor.getLatencySamples());
        }
}

TEST (ExtremeSettings, ABlockOfNoSamplesChangesNoAudioAndReadsAsSilence)
{
    constexpr float inputOffsetDb = 6.0f;

    for (const auto& setting : settings)
        for (auto choice : { 1.0f, 4.0f })
        {
            SCOPED_TRACE (describe (setting) + ", choice " + juce::String (choice));
            VelorinaAudioProcessor withEmptyBlocks, without;

            for (auto* processor : { &withEmptyBlocks, &without })
            {
                prepareWithChoice (*processor, setting.sampleRate, setting.blockSize, choice);
                setParameter (*processor, ParameterIDs::input, inputOffsetDb);
                setParameter (*processor, ParameterIDs::intensity, 100.0f);
                setParameter (*processor, ParameterIDs::saturation, 6.0f);
            }

            // On meters at rest the empty block's readings show at once: the floor plus the offset in.
            juce::AudioBuffer<float> empty (2, 0);
            juce::MidiBuffer midi;
            withEmptyBlocks.processBlock (empty, midi);
            EXPECT_EQ (withEmptyBlocks.getInputLevelLeft(), -100.0f + inputOffsetDb);
            EXPECT_EQ (withEmptyBlocks.getInputLevelRight(), -100.0f + inputOffsetDb);
            EXPECT_EQ (withEmptyBlocks.getOutputLevelLeft(), -100.0f);
            EXPECT_EQ (withEmptyBlocks.getOutputLevelRight(), -100.0f);
            withEmptyBlocks.processBlock (empty, midi);

            // Empty blocks between loud ones leave the filters and the oversampler where they were.
            const auto length = setting.blockSize * juce::jmax (2, 2048 / setting.blockSize);
            const auto input = makeTestSignal (2, length, setting.sampleRate, 0.9f);
            auto a = input, b = input;

            for (int start = 0; start < length; start += setting.blockSize)
            {
                juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, setting.blockSize);
                juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, setting.blockSize);
                withEmptyBlocks.processBlock (blockA, midi);
                withEmptyBlocks.processBlock (empty, midi);
                without.processBlock (blockB, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << ", sample " << i;
        }
}

TEST (ExtremeSettings, BlockSizesThatVaryFromBlockToBlockGiveTheOutputOfOneFixedSize)
{
    // The base-rate path comes out bit for bit the same. Through the oversampler, blocks of a few
    // samples differ by up to about 3e-5 (-90 dB): its filters and the shelves set state values
    // below 1e-8 to zero at the end of every block, so at other moments for other block sizes,
    // and the shelves' poles near z = 1 magnify such a step.
    constexpr float tolerance = 1.0e-4f;

    for (const auto& setting : settings)
        for (auto choice : { 1.0f, 4.0f })
        {
            SCOPED_TRACE (describe (setting) + ", choice " + juce::String (choice));
            VelorinaAudioProcessor varying, fixed;

            for (auto* processor : { &varying, &fixed })
            {
                prepareWithChoice (*processor, setting.sampleRate, setting.blockSize, choice);
                setParameter (*processor, ParameterIDs::intensity, 100.0f);
                setParameter (*processor, ParameterIDs::saturation, 6.0f);
                setParameter (*processor, ParameterIDs::color, 0.1f);
            }

            const auto length = 4096 + 2 * setting.blockSize;
            const auto input = makeTestSignal (2, length, setting.sampleRate, 0.9f);
            auto a = input, b = input;
            processInBlocks (fixed, b, setting.blockSize);

            juce::Random random (2024);
            juce::MidiBuffer midi;
            for (int start = 0; start < length;)
            {
                const auto size = juce::jmin (random.nextInt (setting.blockSize + 1), length - start);
                juce::AudioBuffer<float> block (a.getArrayOfWritePointers(), 2, start, size);
                varying.processBlock (block, midi);
                start += size;
            }

            float largestDifference = 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    largestDifference = juce::jmax (largestDifference, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

            EXPECT_LE (largestDifference, tolerance);
        }
}
