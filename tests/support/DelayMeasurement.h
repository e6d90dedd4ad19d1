#pragma once

#include <juce_dsp/juce_dsp.h>

#include <limits>

// Independent measures of the delay the plug-in puts on its audio, shared by the unit tests and the
// tests that load the built plug-in binaries.
namespace DelayMeasurement
{
    // The latency of an oversampler built as the plug-in builds one, with the given number of
    // factor-2 stages (0 for none).
    inline int referenceOversamplerLatency (int stages, int maximumBlockSize)
    {
        if (stages < 1)
            return 0;

        juce::dsp::Oversampling<float> oversampler (2);
        oversampler.setUsingIntegerLatency (true);

        for (int stage = 0; stage < stages; ++stage)
            oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                              0.005f, -90.0f, 0.005f, -90.0f);

        oversampler.initProcessing (static_cast<size_t> (maximumBlockSize));
        return static_cast<int> (oversampler.getLatencyInSamples());
    }

    // The delay that best explains channel 0 of the output over [firstSample, endSample) as a
    // scaled copy of the input; for a linear path that is the path's delay.
    inline int bestFittingDelay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                 int firstSample, int endSample, int maximumDelay)
    {
        int best = -1;
        double bestResidual = std::numeric_limits<double>::max();

        for (int delay = 0; delay <= maximumDelay; ++delay)
        {
            double cross = 0.0, energy = 0.0, outputEnergy = 0.0;

            for (int i = firstSample; i < endSample; ++i)
            {
                const double x = input.getSample (0, i - delay), y = output.getSample (0, i);
                cross += x * y;
                energy += x * x;
                outputEnergy += y * y;
            }

            const auto residual = outputEnergy - cross * cross / energy;

            if (residual < bestResidual)
            {
                bestResidual = residual;
                best = delay;
            }
        }

        return best;
    }
}
