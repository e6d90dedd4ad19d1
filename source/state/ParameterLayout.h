#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The seven parameters a host sees, with their IDs (ParameterIDs.h), ranges, defaults, version
// hints and the texts they show: the layout the processor's parameter tree is built from.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
