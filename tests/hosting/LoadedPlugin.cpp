/*
 * Finds the built plug-in bundles on disk and loads and drives them through JUCE's own VST3 and
 * LV2 hosting code. A format is turned into a host object and an identifier; scanning that
 * identifier gives descriptions, and the first of them is loaded as an instance. The remaining
 * functions work on such an instance: they run the message loop for it, look up its parameters and
 * push audio through it. For LV2 the scratch HOME must be in place before the first scan or load,
 * because that format is looked up by URI and not by path.
 */
#include "LoadedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace LoadedPlugin
{
    namespace
    {
        // The VST3 binary sits in velorina.vst3/Contents/<architecture>/; hosts are given the bundle.
        juce::File vst3Bundle()
        {
            // The three steps up go from the binary to the architecture folder, then to Contents,
            // then to the bundle itself.
            return juce::File (VELORINA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
        }

        juce::File lv2Bundle()
        {
            return juce::File (VELORINA_LV2_BINARY).getParentDirectory();
        }

        std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
        {
            if (format == Format::vst3)
                return std::make_unique<juce::VST3PluginFormat>();

            return std::make_unique<juce::LV2PluginFormat>();
        }

        juce::String identifier (Format format)
        {
            // The LV2 URI says nothing about a place on disk, so which bundle answers to it
            // depends on the folders the host searches.
            return format == Format::vst3 ? vst3Bundle().getFullPathName() : juce::String (VELORINA_LV2_URI);
        }
    }

    juce::String formatName (Format format)
    {
        return format == Format::vst3 ? "VST3" : "LV2";
    }

    void exposeBuiltLv2Bundle (const juce::File& scratchHome)
    {
        const auto folder = scratchHome.getChildFile (".lv2");
        folder.createDirectory();
        const auto link = folder.getChildFile (lv2Bundle().getFileName());
        // A link left by an earlier run would otherwise stay in the way; only the link goes, not
        // the bundle it points to.
        link.deleteFile();
        lv2Bundle().createSymbolicLink (link, true);
        ::setenv ("HOME", scratchHome.getFullPathName().toRawUTF8(), 1);
    }

    juce::OwnedArray<juce::PluginDescription> scan (Format format)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        makeFormat (format)->findAllTypesForFile (found, identifier (format));
        return found;
    }

    // Returns null when the scan or the loading fails, having already recorded the reason as a
    // test failure, so callers need only check the pointer.
    std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize)
    {
        auto found = scan (format);

        if (found.isEmpty())
        {
            ADD_FAILURE() << "no " << formatName (format) << " plug-in found at " << identifier (format);
            return {};
        }

        juce::String error;
        auto instance = makeFormat (format)->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

        if (instance == nullptr)
            ADD_FAILURE() << "loading the " << formatName (format) << " plug-in failed: " << error;

        return instance;
    }

    bool runMessageLoop (int minimumMilliseconds, std::function<bool()> until, int limitMilliseconds)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        messageManager->runDispatchLoopUntil (minimumMilliseconds);

        constexpr int pollMilliseconds = 10;

        // With a minimum of 200 ms and the default limit of 5000 ms, this polls at most 480 times.
        for (int waited = minimumMilliseconds; until != nullptr && ! until() && waited < limitMilliseconds; waited += pollMilliseconds)
            messageManager->runDispatchLoopUntil (pollMilliseconds);

        // The condition is asked once more here, so it must stay true once met and must tolerate
        // repeated calls.
        return until == nullptr || until();
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        // The generous length keeps the name from being cut short before it is compared.
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (1024) == name)
                return parameter;

        return nullptr;
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        const juce::ScopedLock lock (plugin.getCallbackLock());

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
            // The block is a view into the output's own memory, so the plug-in processes the copy
            // in place. With 1000 samples and blocks of 512, the second block has 488.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            midi.clear();
            plugin.processBlock (block, midi);
        }

        return output;
    }
}
