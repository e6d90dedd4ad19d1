#pragma once

#include "CommandLineValues.h"
#include "ParameterFlags.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// What the render and the demo command share: their flags (the parameters, --block and --bits),
// the processor set up from them, and the run from a source into the output file with its summary.
class RenderJob
{
public:
    // Reads the flags from `firstArgument` on; `defaults` replace parameter defaults for flags not given.
    RenderJob (const juce::ArgumentList& arguments, int firstArgument, const ParameterFlags::DefaultValues& defaults = {});

    const juce::StringArray& getPositionals() const noexcept  { return flags.getPositionals(); }
    juce::AudioFormatManager& getFormats() noexcept           { return formats; }

    struct Source
    {
        juce::PositionableAudioSource& audio;
        juce::int64 lengthInSamples;
        int numChannels;
        double sampleRate;
        juce::String name;                   // for the summary
        const juce::File* file = nullptr;    // the input file, which the output must not be
    };

    void run (Source source, const juce::File& output);

    // Help lines for the flags, with the defaults the job would use.
    static juce::String describeFlags (const ParameterFlags::DefaultValues& defaults = {});

private:
    static juce::StringArray getFlagNames();

    CommandLineValues::ParsedFlags flags;
    juce::AudioFormatManager formats;
    VelorinaAudioProcessor processor;
    int blockSize = 0;
};
