#pragma once

#include "PluginProcessor.h"
#include "host/HostSession.h"

#include <atomic>
#include <cmath>
#include <thread>

// A host's audio thread against the processor, from construction until stop() or destruction:
// full-scale noise in blocks of 1 to largestBlock samples, the length drawn at random for each,
// every block under the callback lock as every wrapper holds it. Allocates nothing while it runs.
// The counts it keeps may be read at any time; they are final once it has stopped.
class HostAudioThread
{
public:
    struct Settings
    {
        int seed = 0;
        int largestBlock = 512;
        int bypassOneIn = 0;   // when not 0, about one block in this many runs bypassed
    };

    HostAudioThread (VelorinaAudioProcessor& p, Settings s) : processor (p), settings (s), thread ([this] { run(); }) {}

    ~HostAudioThread() { stop(); }

    void stop()
    {
        stopRequested.store (true);

        if (thread.joinable())
            thread.join();
    }

    int blocks() const noexcept { return blockCount.load(); }
    bool allFinite() const noexcept { return finite.load(); }
    float largestMagnitude() const noexcept { return largest.load(); }

private:
    void run()
    {
        juce::Random random (settings.seed);
        juce::AudioBuffer<float> buffer (2, settings.largestBlock);
        HostSession session (processor);

        while (! stopRequested.load())
        {
            const auto length = 1 + random.nextInt (settings.largestBlock);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            session.process (block, settings.bypassOneIn > 0 && random.nextInt (settings.bypassOneIn) == 0);
            record (block);
            blockCount.fetch_add (1);
        }
    }

    void record (const juce::AudioBuffer<float>& block) noexcept
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto sample = block.getSample (channel, i);

                if (! std::isfinite (sample))
                    finite.store (false);

                largest.store (juce::jmax (largest.load(), std::abs (sample)));
            }
    }

    VelorinaAudioProcessor& processor;
    const Settings settings;
    std::atomic<bool> stopRequested { false }, finite { true };
    std::atomic<int> blockCount { 0 };
    std::atomic<float> largest { 0.0f };

    // Last, so that it starts once everything it uses is there.
    std::thread thread;
};
