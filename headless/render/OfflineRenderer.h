#pragma once

#include "SignalLevels.h"
#include "host/HostSession.h"

#include <functional>
#include <optional>

class OutputQuantiser;

// A signal read from its start to its end, block by block: a file, a stream, a buffer.
class SampleSource
{
public:
    virtual ~SampleSource() = default;

    // Fills the start of every channel of `buffer` with up to numSamples samples and returns how
    // many it filled: fewer than asked only at the end of the signal.
    virtual int read (juce::AudioBuffer<float>& buffer, int numSamples) = 0;

    // Once read to its end: warnings about how it ended (cut short, damaged), none when it ended
    // whole. Fails with a file error when it gave no sample although it should have.
    virtual juce::StringArray checkEnding() { return {}; }
};

// Runs a whole signal through the processor the way a host renders offline: buses matching the
// signal, one preparation (which puts the oversampling chosen before it in force from the first
// block), every block under the callback lock, faster than real time. The output is time-aligned
// with the input and has its length: the reported latency is dropped at the start and made up with
// silence fed at the end. Memory does not grow with the signal's length: it streams block by block.
class OfflineRenderer
{
public:
    OfflineRenderer (VelorinaAudioProcessor& processor, int numChannels, double sampleRate, int blockSize);

    struct Report
    {
        SignalLevels input, output;
        juce::int64 lengthInSamples = 0;
        juce::int64 clippedSamples = 0;
        int oversamplingFactor = 1;
        int latencySamples = 0;
        double processingSeconds = 0.0;
    };

    // Reads the source to its end and writes as many samples to the writer, through the quantiser.
    // `keepGoing` is asked after every block with the samples done; returning false stops the
    // render with the interrupted error.
    Report render (SampleSource& source, juce::AudioFormatWriter& writer, OutputQuantiser& quantiser,
                   const std::function<bool (juce::int64 samplesDone)>& keepGoing);

private:
    void prepareProcessor();

    VelorinaAudioProcessor& processor;
    HostSession session;
    const int numChannels;
    const double sampleRate;
    const int blockSize;
};
