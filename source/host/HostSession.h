#pragma once

#include "PluginProcessor.h"

// Drives the processor the way a host's wrapper does, for the hosts of our own (the LV2 client, the
// renderer, the tests): the host picks one of the accepted main layouts, says whether it runs faster
// than real time, prepares the processor, and hands it every block under its callback lock, to the
// bypassed processing while it bypasses the plug-in. A state it restores while no block runs is in
// force, oversampling included, from the next block.
class HostSession
{
public:
    explicit HostSession (VelorinaAudioProcessor& processorToDrive) noexcept;

    // The same layout on the main input and output; false (and nothing changed) when refused.
    bool setMainLayout (const juce::AudioChannelSet& layout);

    // A host rendering or free-wheeling says so: the oversampling switch then counts its steps in
    // audio, not in the timer's ticks. Any thread.
    void setNonRealtime (bool isNonRealtime) noexcept { processor.setNonRealtime (isNonRealtime); }

    void prepare (double sampleRate, int maximumBlockSize);

    // One block from the host, of any length.
    void process (juce::AudioBuffer<float>& buffer, bool bypassed = false);

    // For a host that restores a state while no block runs, as after a preparation; false, with
    // nothing changed, when the data holds no state of ours.
    bool restoreState (const void* data, int sizeInBytes);

    // The host has stopped processing.
    void release();

private:
    VelorinaAudioProcessor& processor;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (HostSession)
};
