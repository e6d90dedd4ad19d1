#pragma once

#include "PluginProcessor.h"
#include "SignalLevels.h"

#include <functional>

// Runs a whole signal through the processor the way a host renders offline: buses matching the
// signal, one preparation, the processor's own oversampling switch completed before the first block,
// every block under the callback lock. The output is time-aligned with the input and has its length:
// the reported latency is dropped at the start and made up with silence fed at the end.
class OfflineRenderer
{
public:
    OfflineRenderer (VelorinaAudioProcessor& processor, int numChannels, double sampleRate, int blockSize);

    struct Report
    {
        SignalLevels input, output;
        int oversamplingFactor = 1;
        int latencySamples = 0;
        double processingSeconds = 0.0;
    };

    // Reads `length` samples from the source and writes as many to the writer. `keepGoing` is asked
    // after every block with the fraction done; returning false stops the render with an error.
    Report render (juce::PositionableAudioSource& source, juce::int64 length, juce::AudioFormatWriter& writer,
                   const std::function<bool (double fractionDone)>& keepGoing);

private:
    void prepareProcessor();
    void completeOversamplingSwitch();

    VelorinaAudioProcessor& processor;
    const int numChannels;
    const double sampleRate;
    const int blockSize;
};
