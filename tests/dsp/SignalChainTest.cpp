/*
 * Holds the rendered signal chain to references built separately: shelves that tilt the spectrum,
 * the saturation, then shelves that tilt it back. Controls enter the processor as parameters, and
 * most references read the values back from it, so both sides work from the same settings. Some
 * tests measure the error in decibels against closed-form mathematics; the strictest compare each
 * sample's bits with JuceChain, across rates, block sizes, kernels and floating-point modes. The
 * others cover flat gain at zero intensity, silence, mono and aliasing.
 */
#include "support/JuceChain.h"
#include "support/KernelChoices.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ProcessorTestSupport;

namespace
{
    struct Controls
    {
        // Levels are in dB and the intensity in percent.
        float inputDb, drive, intensity, outputDb;
        bool compensation;
        float colour;
    };

    void apply (VelorinaAudioProcessor& processor, const Controls& c)
    {
        setParameter (processor, ParameterIDs::input, c.inputDb);
        setParameter (processor, ParameterIDs::saturation, c.drive);
        setParameter (processor, ParameterIDs::intensity, c.intensity);
        setParameter (processor, ParameterIDs::output, c.outputDb);
        // The switch is a parameter too, so it is set as 1 or 0.
        setParameter (processor, ParameterIDs::gainCompensation, c.compensation ? 1.0f : 0.0f);
        setParameter (processor, ParameterIDs::color, c.colour);
    }

    // The saturation stage in closed form, in double precision:
    // y = g_out [ mix (4/pi) atan (drive u) / drive + (1 - mix) u ],  u = g_in x.
    double referenceSaturation (double x, double inputDb, double drive, double intensity, double outputDb, bool compensation)
    {
        const auto mix = intensity / 100.0;
        // Compensation adds one dB for each unit of drive above 1, scaled by the mix. Drive 5 at
        // full intensity with output 0 dB gives 0 + 2.5 + 4 = 6.5 dB.
        const auto levelDb = outputDb + 2.5 + (compensation ? (drive - 1.0) * mix : 0.0);
        const auto u = std::pow (10.0, inputDb / 20.0) * x;
        return std::pow (10.0, levelDb / 20.0) * (mix * (4.0 / juce::MathConstants<double>::pi) * std::atan (drive * u) / drive + (1.0 - mix) * u);
    }

    // The per-sample function at the precisions the chain states: trim in single precision, drive
    // in double rounded to single, a single-precision arctangent, blend and output gain in double.
    float statedPrecisionSaturation (float x, float inputDb, double drive, float intensity, float outputDb, bool compensation)
    {
        // A trim of -100 dB or lower counts as silence and gives a gain of exactly zero.
        const auto inputGain = inputDb > -100.0f ? std::pow (10.0f, inputDb / 20.0f) : 0.0f;
        // The rounded mix is also what the compensation below multiplies with; keeping it in
        // double would shift the last bits of the level.
        const auto mix = static_cast<float> (intensity * 0.01);
        auto levelDb = outputDb + 2.5;
        if (compensation)
            levelDb += (drive - 1.0) * mix;
        const auto outputGain = static_cast<float> (std::pow (10.0, levelDb / 20.0));

        const float u = inputGain * x;
        // The product is formed in double and rounded once, so a drive that no float equals is not
        // rounded before the multiplication.
        const auto d = static_cast<float> (drive * u);
        // The constant is 2/pi in single precision; the factor 2 in the next statement completes
        // the 4/pi of the closed form.
        const float w = std::atan (d) * 0.63661975f * mix;
        // The wet part, blend and output gain are carried in double and rounded to float only at
        // the end. Moving a cast changes last bits, which the filters that follow then enlarge.
        return static_cast<float> (outputGain * (2.0 * w / drive + u * (1.0f - mix)));
    }

    // Picks the saturation inside referenceChain: one that repeats the chain's rounding steps for
    // a tight per-sample bound, or one computed in double for an error measured in dB.
    enum class Precision
    {
        stated,
        closedForm
    };

    // The chain at the base rate, built from its description: JUCE's shelf filters (so the
    // comparison is not dominated by the filters' extreme sensitivity to last-bit differences)
    // around the saturation computed here.
    juce::AudioBuffer<float> referenceChain (const juce::AudioBuffer<float>& input, double sampleRate,
                                             const VelorinaAudioProcessor& p, Precision precision = Precision::stated)
    {
        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        // Colour 1 puts the corner at 400 Hz, 0.1 at 40 Hz and 10 at 4000 Hz. The upper bound,
        // 21600 Hz at a rate of 48 kHz, keeps it below the Nyquist limit.
        const auto corner = juce::jlimit (20.0f, static_cast<float> (0.45 * sampleRate), 400.0f * colorAmountOf (p));
        auto output = input;

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            // The filters are created anew for each channel, so both start from zero state and
            // share nothing. The gains mirror each other: highs go in at 1.5 and come out at 0.5,
            // lows the other way round.
            juce::dsp::IIR::Filter<float> preHigh (Coefficients::makeHighShelf (sampleRate, corner, 0.5f, 1.5f));
            juce::dsp::IIR::Filter<float> preLow (Coefficients::makeLowShelf (sampleRate, corner, 0.5f, 0.5f));
            juce::dsp::IIR::Filter<float> postHigh (Coefficients::makeHighShelf (sampleRate, corner, 0.5f, 0.5f));
            juce::dsp::IIR::Filter<float> postLow (Coefficients::makeLowShelf (sampleRate, corner, 0.5f, 1.5f));

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                // High shelf first, then low shelf, here and after the saturation. Swapping them
                // leaves the response alone but changes the rounding.
                const auto emphasised = preLow.processSample (preHigh.processSample (input.getSample (channel, i)));
                const auto saturated = precision == Precision::stated
                    ? statedPrecisionSaturation (emphasised, inputDbOf (p), controlsOf (p).saturationAmount.load(), controlsOf (p).intensityPercent.load(),
                                                 controlsOf (p).outputDb.load(), gainCompensationOnOf (p))
                    : static_cast<float> (referenceSaturation (emphasised, inputDbOf (p), controlsOf (p).saturationAmount.load(),
                                                               controlsOf (p).intensityPercent.load(), controlsOf (p).outputDb.load(), gainCompensationOnOf (p)));
                output.setSample (channel, i, postLow.processSample (postHigh.processSample (saturated)));
            }
        }

        return output;
    }

    // A fully independent biquad in double, from the cookbook shelf formulas.
    struct DoubleShelf
    {
        DoubleShelf (bool high, double sampleRate, double frequency, double q, double gain)
        {
            // The formulas take the square root of the plateau gain: a gain of 1.5 gives A =
            // 1.2247, and the shelf settles at A squared.
            const auto A = std::sqrt (gain);
            const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            const auto c = std::cos (w), beta = std::sin (w) * std::sqrt (A) / q;
            const auto s = high ? -1.0 : 1.0;   // the high shelf is the low shelf with the sign of (A - 1) cos flipped
            const auto a0 = (A + 1) + s * (A - 1) * c + beta;
            // Dividing by a0 here normalises the coefficients, so process needs no division.
            b0 = A * ((A + 1) - s * (A - 1) * c + beta) / a0;
            b1 = s * 2 * A * ((A - 1) - s * (A + 1) * c) / a0;
            b2 = A * ((A + 1) - s * (A - 1) * c - beta) / a0;
            a1 = -s * 2 * ((A - 1) + s * (A + 1) * c) / a0;
            a2 = ((A + 1) + s * (A - 1) * c - beta) / a0;
        }

        double process (double x)
        {
            // Transposed direct form II. The order matters: z1 takes the old z2, so z2 may be
            // updated only after it.
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    };

    double rms (const float* samples, int n)
    {
        // Summed in double so that thousands of small squares are not lost to rounding. n must be
        // above zero, since the sum is divided by it.
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += samples[i] * static_cast<double> (samples[i]);
        return std::sqrt (sum / n);
    }

    SaturationSettings settingsOf (const VelorinaAudioProcessor& p)
    {
        // Takes the processor's current values, so a stage built from them matches only as long as
        // the controls have not moved since the block was rendered.
        SaturationSettings settings;
        settings.drive = controlsOf (p).saturationAmount.load();
        settings.intensityPercent = controlsOf (p).intensityPercent.load();
        settings.outputDb = controlsOf (p).outputDb.load();
        settings.inputDb = inputDbOf (p);
        settings.gainCompensationOn = gainCompensationOnOf (p);
        return settings;
    }

    juce::uint32 bitsOf (float sample)
    {
        // The exact tests need the bits: -0 and 0 compare equal as floats although they come from
        // different arithmetic.
        juce::uint32 bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    // The first row passes only the dry signal, and the second cancels the fixed 2.5 dB. The
    // fourth has the highest output gain, 12 + 2.5 + 9 = 23.5 dB. The last three move the corner
    // to 40, 1480 and 4000 Hz.
    const Controls controlTable[] {
        { 0.0f, 1.0f, 0.0f, 0.0f, false, 1.0f },
        { 0.0f, 1.0f, 100.0f, -2.5f, false, 1.0f },
        { 6.0f, 5.0f, 100.0f, 0.0f, true, 1.0f },
        { -12.0f, 10.0f, 100.0f, 12.0f, true, 1.0f },
        { 12.0f, 10.0f, 50.0f, -12.0f, false, 1.0f },
        { 3.3f, 2.7f, 37.0f, 1.1f, true, 0.1f },
        { -4.0f, 7.5f, 80.0f, -6.0f, true, 3.7f },
        { 12.0f, 3.0f, 100.0f, 0.0f, false, 10.0f },
    };
}

juce::String describe (double sampleRate, const Controls& c)
{
    return juce::String (sampleRate) + " Hz, input " + juce::String (c.inputDb) + ", drive " + juce::String (c.drive)
        + ", intensity " + juce::String (c.intensity) + ", output " + juce::String (c.outputDb)
        + (c.compensation ? ", compensated" : "") + ", colour " + juce::String (c.colour);
}

TEST (SignalChain, BaseRateRenderAgreesWithTheChainBuiltFromItsDescription)
{
    for (auto sampleRate : { 44100.0, 48000.0 })
        for (const auto& controls : controlTable)
        {
            SCOPED_TRACE (describe (sampleRate, controls));
            VelorinaAudioProcessor processor;
            // Choice 1 leaves the oversampler out, which the reference needs because it runs at
            // the base rate.
            prepareWithChoice (processor, sampleRate, 512, 1.0f);
            apply (processor, controls);

            const auto input = makeTestSignal (2, 6000, sampleRate, 0.9f);
            auto rendered = input;
            processInBlocks (processor, rendered, 512);
            // The references read the controls from the processor, so they can be built only after
            // apply has run.
            const auto stated = referenceChain (input, sampleRate, processor, Precision::stated);
            const auto closedForm = referenceChain (input, sampleRate, processor, Precision::closedForm);

            for (int channel = 0; channel < 2; ++channel)
            {
                float worst = 0.0f;
                double closedFormError = 0.0;

                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    // The stated reference rounds as the chain does, so a bound on the worst
                    // single sample is possible; the closed form is judged by its overall error
                    // below.
                    worst = juce::jmax (worst, std::abs (rendered.getSample (channel, i) - stated.getSample (channel, i)));
                    closedFormError += juce::square (static_cast<double> (rendered.getSample (channel, i) - closedForm.getSample (channel, i)));
                }

                EXPECT_LT (worst, 1.0e-5f);

                // Rounding differences grow inside the filters, whose poles lie close to z = 1, and
                // closest at the lowest corner frequencies.
                const auto relativeError = std::sqrt (closedFormError / input.getNumSamples()) / rms (rendered.getReadPointer (channel), input.getNumSamples());
                // Only the row with colour 0.1 gets the wider limit. -80 dB allows an error of
                // 1e-4 of the signal's RMS, -70 dB about 3.2e-4.
                EXPECT_LT (juce::Decibels::gainToDecibels (relativeError, -200.0), controls.colour < 0.5f ? -70.0 : -80.0);
            }
        }
}

TEST (SignalChain, AgreesWithADoublePrecisionCookbookChainToMinus80dB)
{
    constexpr double sampleRate = 48000.0;
    // Colour 1 has to agree with the 400 Hz written into the shelves below; changing one without
    // the other breaks the comparison. The output gain comes to -1 + 2.5 + 2.1 = 3.6 dB.
    const Controls controls { 3.0f, 4.0f, 70.0f, -1.0f, true, 1.0f };
    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, sampleRate, 512, 1.0f);
    apply (processor, controls);

    const auto input = makeTestSignal (2, 12000, sampleRate, 0.9f);
    auto rendered = input;
    processInBlocks (processor, rendered, 512);

    DoubleShelf preHigh (true, sampleRate, 400.0, 0.5, 1.5), preLow (false, sampleRate, 400.0, 0.5, 0.5);
    DoubleShelf postHigh (true, sampleRate, 400.0, 0.5, 0.5), postLow (false, sampleRate, 400.0, 0.5, 1.5);
    double errorSum = 0.0;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Unlike referenceChain, nothing is rounded to float between the stages, so the remaining
        // error is that of the chain's single precision.
        const auto emphasised = preLow.process (preHigh.process (input.getSample (0, i)));
        const auto saturated = referenceSaturation (emphasised, controls.inputDb, controls.drive, controls.intensity,
                                                    controls.outputDb, controls.compensation);
        const auto expected = postLow.process (postHigh.process (saturated));
        errorSum += juce::square (expected - rendered.getSample (0, i));
    }

    const auto errorRms = std::sqrt (errorSum / input.getNumSamples());
    EXPECT_LT (juce::Decibels::gainToDecibels (errorRms / rms (rendered.getReadPointer (0), rendered.getNumSamples()), -200.0), -80.0);
}

TEST (SignalChain, AtIntensityZeroTheChainIsAFlatGainOfOnePointZeroZeroZeroOneFour)
{
    // With equal corner and Q, a shelf of gain g cancels one of gain 1/g, and a high shelf of gain
    // g equals g times a low shelf of gain 1/g. The four shelves therefore reduce to 1.5 x 0.5 =
    // 0.75 at each frequency, and the fixed 2.5 dB brings that back to almost 1.
    const auto flatGain = 0.75 * std::pow (10.0, 2.5 / 20.0);
    EXPECT_NEAR (flatGain, 1.00014, 1.0e-5);

    for (auto sampleRate : { 44100.0, 48000.0 })
        for (auto frequency : { 20.0, 100.0, 400.0, 1000.0, 6400.0, 18000.0 })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz rate, sine at " + juce::String (frequency) + " Hz");
            VelorinaAudioProcessor processor;
            // No parameter is set, so the expected gain relies on defaults of zero intensity and 0
            // dB for input and output.
            processor.prepareToPlay (sampleRate, 480);

            const auto input = makeSine (2, 9600, sampleRate, frequency, 0.9f);
            auto rendered = input;
            processInBlocks (processor, rendered, 480);

            // The comparison starts at the first sample: the shelves cancel as filters, not just
            // in level, so there is no settling time to skip.
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (rendered.getSample (0, i), flatGain * input.getSample (0, i), 2.0e-4) << "sample " << i;
        }
}

TEST (SignalChain, DigitalSilenceStaysSilentAndTheMetersSettleAtTheirFloor)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The trim shows in the input meters only: their floor of -100 dB reads -94.
    setParameter (processor, ParameterIDs::input, 6.0f);
    setParameter (processor, ParameterIDs::intensity, 100.0f);
    setParameter (processor, ParameterIDs::saturation, 10.0f);

    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    processInBlocks (processor, silence, 512);

    // Exactly zero, without tolerance: the steep drive must not turn silence into an offset or
    // residue.
    EXPECT_EQ (silence.getMagnitude (0, 0, silence.getNumSamples()), 0.0f);
    EXPECT_EQ (silence.getMagnitude (1, 0, silence.getNumSamples()), 0.0f);
    EXPECT_FLOAT_EQ (processor.getInputLevelLeft(), -94.0f);
    EXPECT_FLOAT_EQ (processor.getInputLevelRight(), -94.0f);
    EXPECT_FLOAT_EQ (processor.getOutputLevelLeft(), -100.0f);
    EXPECT_FLOAT_EQ (processor.getOutputLevelRight(), -100.0f);
}

TEST (SignalChain, AMonoLayoutProcessesChannelZeroAndLeavesTheRightMetersAlone)
{
    VelorinaAudioProcessor processor;
    // The layout comes before the preparation, so the chain is prepared for one channel.
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, ParameterIDs::intensity, 100.0f);

    const auto input = makeTestSignal (1, 4096, 48000.0, 0.9f);
    auto rendered = input;
    processInBlocks (processor, rendered, 512);

    // This reference has no oversampling, so the test also depends on the oversampling default
    // being off.
    const auto expected = referenceChain (input, 48000.0, processor);
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (rendered.getSample (0, i), expected.getSample (0, i), 1.0e-5f) << "sample " << i;

    EXPECT_GT (processor.getInputLevelLeft(), -10.0f);
    EXPECT_GT (processor.getOutputLevelLeft(), -10.0f);
    // The right meters must keep their silent reading rather than copy the left channel.
    EXPECT_EQ (processor.getInputLevelRight(), -100.0f);
    EXPECT_EQ (processor.getOutputLevelRight(), -100.0f);
}

TEST (SignalChain, OversampledPathSaturatesAtTheHigherRate)
{
    // A 9 kHz sine driven hard makes its 3rd harmonic at 27 kHz, above the 24 kHz Nyquist limit:
    // at the base rate it folds back to 21 kHz, oversampled it is filtered away.
    auto aliasAt21kHz = [] (float choice) {
        VelorinaAudioProcessor processor;
        prepareWithChoice (processor, 48000.0, 512, choice);
        setParameter (processor, ParameterIDs::intensity, 100.0f);
        setParameter (processor, ParameterIDs::saturation, 10.0f);

        auto rendered = makeSine (1, 16384, 48000.0, 9000.0, 0.9f);
        processInBlocks (processor, rendered, 512);

        double re = 0.0, im = 0.0;
        // The first half is skipped so that the filters settle. The remaining 8192 samples hold
        // 3584 whole cycles of 21 kHz and 1536 of the 9 kHz sine, so the fundamental does not leak
        // into the sum.
        for (int i = 8192; i < 16384; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 21000.0 * i / 48000.0;
            re += rendered.getSample (0, i) * std::cos (phase);
            im += rendered.getSample (0, i) * std::sin (phase);
        }
        // Half the number of samples summed, which turns the correlation into an amplitude.
        return std::sqrt (re * re + im * im) / 4096.0;
    };

    const auto baseRate = aliasAt21kHz (1.0f);
    // Makes sure there is an alias to remove; without it the ratios below would prove nothing.
    EXPECT_GT (baseRate, 0.01);

    // Each doubling of the rate pushes the folded harmonics further up and lets the oversampler's
    // filters remove more of them.
    auto previous = baseRate;
    for (auto choice : { 2.0f, 3.0f, 4.0f })
    {
        SCOPED_TRACE (choice);
        const auto alias = aliasAt21kHz (choice);
        // Each step must lower the alias by at least another 20 dB compared with the previous
        // choice.
        EXPECT_LT (alias, previous / 10.0);
        previous = alias;
    }
}

namespace
{
    struct ProcessorCase
    {
        double sampleRate;
        // The host's block may be larger than the prepared one, as with 100 samples against 64.
        int numChannels, preparedBlockSize, hostBlockSize;
        float choice;
        // Prepared at another rate first, or the oversampler of "off" still in the path after a
        // change (the switch has not yet rebuilt it).
        double earlierRate;
        bool freshChange;
    };

    ::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& rendered, const juce::AudioBuffer<float>& expected)
    {
        // Sizes come from the expected buffer, so the rendered one must have at least as many
        // channels and samples.
        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                if (bitsOf (rendered.getSample (channel, i)) != bitsOf (expected.getSample (channel, i)))
                    return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": " << rendered.getSample (channel, i)
                                                         << " instead of " << expected.getSample (channel, i);

        return ::testing::AssertionSuccess();
    }

    // The processor against the chain built from JUCE's parts, around the per-sample function.
    void expectTheJuceChainsSamples (const ProcessorCase& c)
    {
        constexpr int numSamples = 3000;
        VelorinaAudioProcessor processor;

        if (c.numChannels == 1)
        {
            // A failed assertion leaves only this function, so the remaining kernels and cases
            // still run.
            ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
        }

        apply (processor, { 4.5f, 6.3f, 85.0f, -1.5f, true, 1.0f });

        // Audio played at another rate leaves filter and oversampler state behind. The reference
        // starts fresh, so the bits match only if the second preparation clears that state.
        if (c.earlierRate > 0.0)
        {
            prepareWithChoice (processor, c.earlierRate, c.preparedBlockSize, c.choice);
            auto earlier = makeTestSignal (c.numChannels, 500, c.earlierRate, 0.9f);
            processInBlocks (processor, earlier, c.hostBlockSize);
        }

        // For a fresh change the processor is prepared with oversampling off, and the parameter
        // moves afterwards with no new preparation.
        prepareWithChoice (processor, c.sampleRate, c.preparedBlockSize, c.freshChange ? 1.0f : c.choice);

        if (c.freshChange)
            setParameter (processor, ParameterIDs::oversampling, c.choice);

        // A fresh change still plays without a higher rate, so its reference gets zero stages even
        // though the choice says 4.
        const auto stages = c.freshChange || c.choice == 1.0f ? 0 : static_cast<int> (c.choice);
        JuceChain reference (c.sampleRate, c.preparedBlockSize, c.numChannels, stages);
        // Zero stages do not mean that the oversampler is absent: after a fresh change it is in
        // the path, and the reference has to pass through it as well.
        ASSERT_EQ (oversamplerInPath (processor), stages > 0 || c.freshChange);

        const auto input = makeTestSignal (c.numChannels, numSamples, c.sampleRate, 0.9f);
        auto rendered = input, expected = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += c.hostBlockSize)
        {
            // The colour moves half-way, so the shelves must follow a new corner.
            const auto colour = start < numSamples / 2 ? 1.0f : 2.7f;
            // With blocks of 512 the colour changes at sample 1536, the first block start past the
            // middle. At the 1000 Hz rate, 2.7 would put the corner at 1080 Hz, above Nyquist, so
            // its upper limit takes effect too.
            setParameter (processor, ParameterIDs::color, colour);

            const auto length = juce::jmin (c.hostBlockSize, numSamples - start);
            juce::AudioBuffer<float> block (rendered.getArrayOfWritePointers(), c.numChannels, start, length);
            processor.processBlock (block, midi);

            // The reference is prepared for the smaller size, so a larger host block is handed to
            // it in pieces: 100 samples become 64 and 36.
            for (int slice = 0; slice < length; slice += c.preparedBlockSize)
            {
                const auto sliceLength = juce::jmin (c.preparedBlockSize, length - slice);
                juce::dsp::AudioBlock<float> expectedBlock (expected.getArrayOfWritePointers(), static_cast<size_t> (c.numChannels),
                                                            static_cast<size_t> (start + slice), static_cast<size_t> (sliceLength));
                // Built after the processor has played the block, from the controls that block
                // used; they do not move until the next one begins.
                const SaturationStage stage (settingsOf (processor));
                reference.process (expectedBlock, colorAmountOf (processor), oversamplerInPath (processor), [&stage] (float x) { return stage.processSample (x); });
            }
        }

        EXPECT_TRUE (sameBits (rendered, expected));
    }

    // Sets the thread's floating-point mode, flushing denormal results to zero and reading denormal
    // operands as zero or not, until it goes out of scope.
    struct ScopedFloatingPointMode
    {
        // The old mode is saved in the initialiser, before the body changes it; the other way
        // round, the destructor would restore the new mode.
        explicit ScopedFloatingPointMode (bool flushToZero)
            : before (juce::FloatVectorOperations::areDenormalsDisabled())
        {
            juce::FloatVectorOperations::disableDenormalisedNumberSupport (flushToZero);
        }

        ~ScopedFloatingPointMode() { juce::FloatVectorOperations::disableDenormalisedNumberSupport (before); }

        bool before;
    };
}

TEST (SignalChain, GivesExactlyTheSamplesOfTheChainBuiltFromJuceFiltersAndOversampler)
{
    // clang-format off
    const ProcessorCase cases[] {
        { 48000.0,  2, 512, 512,  1.0f, 0.0,     false },
        { 44100.0,  1, 37,  37,   1.0f, 0.0,     false },
        { 48000.0,  2, 1,   1,    2.0f, 0.0,     false },
        { 96000.0,  2, 64,  100,  3.0f, 44100.0, false },
        { 48000.0,  1, 512, 512,  4.0f, 0.0,     false },
        { 44100.0,  2, 37,  37,   4.0f, 0.0,     false },
        { 768000.0, 2, 333, 333,  2.0f, 0.0,     false },
        { 1000.0,   1, 7,   7,    3.0f, 0.0,     false },
        { 48000.0,  2, 512, 512,  4.0f, 0.0,     true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.numChannels) + " channels, blocks of "
                      + juce::String (c.hostBlockSize) + " prepared for " + juce::String (c.preparedBlockSize) + ", choice " + juce::String (c.choice)
                      + (c.freshChange ? ", fresh change" : ""));
        // The whole comparison, preparation included, runs again under each kernel, so each one
        // starts from fresh state.
        KernelChoices::forEachKernel ([&] { expectTheJuceChainsSamples (c); });
    }
}

TEST (SignalChain, GivesTheJuceChainsSamplesWithAndWithoutFlushingDenormalsToZero)
{
    // A burst whose tail then dies away through the floats' denormal range in every filter state,
    // and denormal samples in the input itself: the floating-point mode changes what the arithmetic
    // gives there, and the chain must give what JUCE's parts give in either mode.
    constexpr double sampleRate = 48000.0;
    // From sample 1500 on the input is zero except at multiples of 97, the first being 1552. The
    // values placed there lie below the smallest normal float, about 1.18e-38.
    constexpr int blockSize = 256, numSamples = 12000, burst = 1500;
    auto input = makeTestSignal (2, numSamples, sampleRate, 0.9f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = burst; i < numSamples; ++i)
            input.setSample (channel, i, i % 97 == 0 ? (channel == 0 ? 3.0e-39f : -1.0e-44f) : 0.0f);

    SaturationSettings settings;
    settings.inputDb = 3.0f;
    settings.drive = 4.0;
    settings.intensityPercent = 70.0f;
    settings.gainCompensationOn = true;
    // One stage serves both chains, so they saturate with identical settings.
    const SaturationStage stage (settings);

    // A choice between the whole numbers puts the oversampler of factor 1 in the path.
    const struct
    {
        float choice;
        int stages;
    } choices[] { { 1.0f, 0 }, { 2.5f, 0 }, { 2.0f, 2 }, { 4.0f, 4 } };

    auto render = [&] (float choice, int stages, bool flushToZero, bool withJuceParts) {
        // Declared first so that the mode covers preparation and rendering, and is restored on
        // return before the results are compared.
        const ScopedFloatingPointMode mode (flushToZero);
        // True for 2.5 as well, which has zero stages: the oversampler is then in the path without
        // raising the rate.
        const auto oversampled = choice != 1.0f;
        // The chain is driven directly, with no processor around it. Both chains are built on each
        // call, so each render starts from zero state whichever is used.
        SignalChain chain;
        chain.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 }, choice);
        JuceChain reference (sampleRate, blockSize, 2, stages);
        auto rendered = input;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // A view into the rendered buffer, so processing happens in place. 12000 samples make
            // 46 full blocks and a last one of 224.
            const auto block = juce::dsp::AudioBlock<float> (rendered).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, numSamples - start)));

            if (withJuceParts)
                reference.process (block, 1.0f, oversampled, [&stage] (float x) { return stage.processSample (x); });
            else
                chain.process (block, 2, stage, 1.0f, oversampled);
        }

        return rendered;
    };

    for (const auto& c : choices)
    {
        SCOPED_TRACE ("choice " + juce::String (c.choice));
        // Index 0 keeps denormals and index 1 flushes them, the order in which the check below
        // picks its reference. Both are rendered once and serve all the kernels.
        const juce::AudioBuffer<float> expected[] { render (c.choice, c.stages, false, true), render (c.choice, c.stages, true, true) };

        // Else the input would not reach where the modes differ.
        ASSERT_FALSE (sameBits (expected[0], expected[1]));

        for (auto flushToZero : { false, true })
        {
            SCOPED_TRACE (flushToZero ? "flushing denormals" : "keeping denormals");
            KernelChoices::forEachKernel ([&] { EXPECT_TRUE (sameBits (render (c.choice, c.stages, flushToZero, false), expected[flushToZero ? 1 : 0])); });
        }
    }
}
