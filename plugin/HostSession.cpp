/*
 * Stands in for a host around one processor, which it references but does not own, so the
 * processor must outlive the session. The caller chooses a layout, prepares, then processes
 * blocks. Latency changes travel the other way: the processor notifies its listener, and the
 * session compares the value with the last one before telling the callback.
 */
#include "HostSession.h"

HostSession::HostSession (juce::AudioProcessor& processorToHost, LatencyCallback onLatencyForwarded)
    : processor (processorToHost),
      latencyForwarded (std::move (onLatencyForwarded)),
      forwardedLatency (processorToHost.getLatencySamples())
{
    // The initial latency is already stored by now, so the callback hears only of later changes.
    processor.addListener (this);
}

HostSession::~HostSession()
{
    processor.removeListener (this);
}

bool HostSession::setMainLayout (const juce::AudioChannelSet& layout)
{
    auto requested = processor.getBusesLayout();

    if (requested.inputBuses.isEmpty() || requested.outputBuses.isEmpty())
        return false;

    // Only bus 0 on each side is replaced; further buses, such as a side chain, keep their current
    // layout in the request.
    requested.inputBuses.getReference (0) = layout;
    requested.outputBuses.getReference (0) = layout;
    return processor.setBusesLayout (requested);
}

void HostSession::prepare (double sampleRate, int maximumBlockSize)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

void HostSession::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    jassert (buffer.getNumChannels() == processor.getTotalNumOutputChannels());
    jassert (buffer.getNumSamples() <= processor.getBlockSize());

    noMidi.clear();
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (bypassed)
        processor.processBlockBypassed (buffer, noMidi);
    else
        processor.processBlock (buffer, noMidi);
}

int HostSession::getForwardedLatency() const noexcept
{
    return forwardedLatency.load (std::memory_order_relaxed);
}

void HostSession::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
        forwardLatencyIfChanged();
}

void HostSession::forwardLatencyIfChanged()
{
    const auto latency = processor.getLatencySamples();

    // The exchange stores the new value and returns the old one in a single step. With 64
    // forwarded, another report of 64 stays silent, while 128 is stored and passed on. An empty
    // callback still leaves the stored value updated.
    if (forwardedLatency.exchange (latency, std::memory_order_relaxed) != latency && latencyForwarded != nullptr)
        latencyForwarded (latency);
}
