#pragma once

#include "CommandLineValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// The command-line flags that stand for the processor's parameters (--input, --saturation, ...).
// Ranges, steps and defaults are read from the processor's own parameter tree, so the help text and
// the checks always agree with what a host sees.
namespace ParameterFlags
{
    // Parameter values that replace the parameters' defaults where a flag is not given, by parameter ID.
    using DefaultValues = std::map<juce::String, float>;

    juce::StringArray getFlagNames();

    // One help line per flag: name, accepted values with range and step, meaning and default.
    juce::String describe (juce::AudioProcessorValueTreeState& parameters, const DefaultValues& defaults = {});

    // The value of every parameter, by parameter ID: from its flag, else from `defaults`, else its
    // default. A malformed or out-of-range value fails with a usage error naming the accepted range.
    using Values = std::map<juce::String, float>;
    Values parse (juce::AudioProcessorValueTreeState& parameters, const CommandLineValues::ParsedFlags& flags,
                  const DefaultValues& defaults = {});

    // Sets the parameters as a host does.
    void set (juce::AudioProcessorValueTreeState& parameters, const Values& values);

    // Both at once.
    void apply (juce::AudioProcessorValueTreeState& parameters, const CommandLineValues::ParsedFlags& flags,
                const DefaultValues& defaults = {});

    // The parameters' current values as short text: "input 0 dB, saturation 1, ...".
    juce::String summarise (juce::AudioProcessorValueTreeState& parameters);

    // The same as a JSON object: { "input": 0, ..., "auto-gain": "off", "oversampling": "4x" }.
    juce::var toJson (juce::AudioProcessorValueTreeState& parameters);
}
