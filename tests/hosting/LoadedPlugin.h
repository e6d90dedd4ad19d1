#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The built plug-in, found and loaded from its bundle on disk the way a host does it.
namespace LoadedPlugin
{
    enum class Format
    {
        vst3,
        lv2
    };

    juce::String formatName (Format format);

    // Makes JUCE's LV2 host see the freshly built bundle: it searches ~/.lv2, so HOME must point
    // at a scratch folder holding .lv2/velorina.lv2 before the first LV2 host is created.
    void exposeBuiltLv2Bundle (const juce::File& scratchHome);

    // What a host's scan of the bundle lists; fails the calling test when nothing is found.
    juce::OwnedArray<juce::PluginDescription> scan (Format format);

    std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize);

    // Runs the message loop for at least the given time, then until the condition holds or the
    // time limit passes; the plug-in's own timers run meanwhile.
    bool runMessageLoop (int minimumMilliseconds, std::function<bool()> until = {}, int limitMilliseconds = 5000);

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

    // Feeds the signal through the plug-in in blocks of the given size; MIDI stays empty.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize);
}
