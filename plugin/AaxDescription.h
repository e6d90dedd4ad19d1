#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// What an AAX host receives when it scans the plug-in: the names, the component descriptions (one
// per accepted pair of main bus formats), the collection entry and the parameter list, built from
// the plug-in settings and from a temporary processor, as JUCE's AAX wrapper builds them. Built
// whether the AAX format is built or not (that needs the SDK), so that the suite and
// `velorina-render --describe` can check it.
namespace AaxDescription
{
    // The host's channel formats for a main bus, in the host's own order: the index counts from 1.
    struct StemFormat
    {
        juce::String name;
        juce::AudioChannelSet layout;
        int index;
    };

    struct Component
    {
        StemFormat input, output;
        juce::String manufacturerCode, productCode;
        juce::String nativeTypeId, offlineTypeId;
        bool bypassAllowed = false;
        bool multiMono = false;
        bool sideChain = false;
    };

    struct Parameter
    {
        juce::String id, name;
        float minimum = 0.0f, maximum = 1.0f, step = 0.0f, defaultValue = 0.0f;
        bool addedByHost = false;
    };

    struct Collection
    {
        juce::String identifier, manufacturer, version;
        juce::StringArray packageNames;
        int versionCode = 0;
    };

    struct Description
    {
        juce::StringArray names;
        int category = 0;
        juce::StringArray meters;
        juce::Array<Component> components;
        Collection collection;
        juce::Array<Parameter> parameters;
    };

    // The host's own bypass parameter, added because the processor has none.
    inline constexpr const char* bypassParameterId = "MasterBypassID";
    inline constexpr const char* bypassParameterName = "Master Bypass";

    // The host cuts a parameter ID to this many characters.
    inline constexpr int maximumParameterIdLength = 31;

    const std::vector<StemFormat>& stemFormats();

    // Four-character code as the host writes it, e.g. 0x6a636262 -> "jcbb".
    juce::String fourCharacterCode (juce::uint32 code);

    // The type ID the host derives from the main bus formats, for native or offline processing.
    juce::uint32 pluginTypeId (const StemFormat& input, const StemFormat& output, bool offline);

    // Describes the plug-in as a host sees it, asking the given (temporary) processor.
    Description describe (juce::AudioProcessor& processor);

    // Describes the plug-in the build produces, from a temporary processor made and deleted here.
    Description describePlugin();

    // Anything in the description that a host would refuse or alter; empty when all is well.
    juce::StringArray findProblems (const Description& description);

    juce::var toJson (const Description& description);
}
