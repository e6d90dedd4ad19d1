#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Drives a processor the way the host's wrapper does at run time: the host picks one of the
// accepted main layouts, prepares the processor, and hands it every block under its callback lock,
// to the bypassed processing while the host bypasses it. A latency the processor reports is
// forwarded to the host only when it differs from the last one forwarded.
class HostSession : private juce::AudioProcessorListener
{
public:
    using LatencyCallback = std::function<void (int latencySamples)>;

    // The callback runs on the thread that changed the latency (normally the message thread).
    HostSession (juce::AudioProcessor& processorToHost, LatencyCallback onLatencyForwarded);
    ~HostSession() override;

    // The same layout on the main input and output; false (and nothing changed) when refused.
    bool setMainLayout (const juce::AudioChannelSet& layout);

    void prepare (double sampleRate, int maximumBlockSize);

    // One block from the host; the buffer holds the processor's channels and at most the
    // prepared number of samples.
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);

    // The latency the host was last told of.
    int getForwardedLatency() const noexcept;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void forwardLatencyIfChanged();

    juce::AudioProcessor& processor;
    LatencyCallback latencyForwarded;
    std::atomic<int> forwardedLatency { 0 };
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostSession)
};
