#include "HostSession.h"

HostSession::HostSession (VelorinaAudioProcessor& processorToDrive) noexcept
    : processor (processorToDrive)
{
}

bool HostSession::setMainLayout (const juce::AudioChannelSet& layout)
{
    auto requested = processor.getBusesLayout();

    if (requested.inputBuses.isEmpty() || requested.outputBuses.isEmpty())
        return false;

    requested.inputBuses.getReference (0) = layout;
    requested.outputBuses.getReference (0) = layout;
    return processor.setBusesLayout (requested);
}

void HostSession::prepare (double sampleRate, int maximumBlockSize)
{
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    }

    // The preparation keeps blocks out itself, and tells its latency once it lets them in again.
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

void HostSession::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    noMidi.clear();
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (bypassed)
        processor.processBlockBypassed (buffer, noMidi);
    else
        processor.processBlock (buffer, noMidi);
}

bool HostSession::restoreState (const void* data, int sizeInBytes)
{
    if (! processor.restoreState (data, sizeInBytes))
        return false;

    // As before the first block: the switch that the restored choice starts completes at the next.
    processor.completeOversamplingSwitchAtNextBlock();
    return true;
}

void HostSession::release()
{
    processor.releaseResources();
}
