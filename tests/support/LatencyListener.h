#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// What a host hears of the processor's latency, as a plug-in wrapper hears it: every change the
// processor tells its listeners, handed on to the callback on the thread that made it, and the
// latency last told (the processor's own until it tells another).
class LatencyListener : private juce::AudioProcessorListener
{
public:
    explicit LatencyListener (juce::AudioProcessor& processorToHear, std::function<void (int latencySamples)> onTold = nullptr)
        : processor (processorToHear), told (std::move (onTold)), latest (processorToHear.getLatencySamples())
    {
        processor.addListener (this);
    }

    ~LatencyListener() override { processor.removeListener (this); }

    int getLatest() const noexcept { return latest.load(); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;

        const auto latency = processor.getLatencySamples();
        latest.store (latency);

        if (told != nullptr)
            told (latency);
    }

    juce::AudioProcessor& processor;
    std::function<void (int)> told;
    std::atomic<int> latest;

    JUCE_DECLARE_NON_COPYABLE (LatencyListener)
};
