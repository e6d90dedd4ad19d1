#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in state the host stores: the parameter tree's state ("PARAM" children with "id" and
// "value") as XML. Restoring trusts nothing in the data: each parameter takes a stored value only
// when it appears exactly once, reads as a finite number and lies inside the parameter's range;
// every other parameter keeps its current value.
namespace ParameterState
{
    void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData);

    void restore (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
}
