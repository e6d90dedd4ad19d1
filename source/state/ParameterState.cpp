#include "ParameterState.h"
#include "SafeXmlText.h"

#include <algorithm>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
    const juce::Identifier paramType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // The whole text must be one number in the C locale: "0.5" but not "0.5x", "" or "nan".
    std::optional<float> parseFiniteNumber (const juce::String& text)
    {
        std::istringstream stream (text.toStdString());
        stream.imbue (std::locale::classic());

        double number = 0.0;
        stream >> number;

        if (stream.fail() || ! (stream >> std::ws).eof() || ! std::isfinite (number))
            return std::nullopt;

        return static_cast<float> (number);
    }

    void applyStoredValue (juce::RangedAudioParameter& parameter, const juce::XmlElement& stored)
    {
        if (! stored.hasAttribute (valueProperty.toString()))
            return;

        const auto value = parseFiniteNumber (stored.getStringAttribute (valueProperty));
        const auto& range = parameter.getNormalisableRange();

        if (! value.has_value() || *value < range.start || *value > range.end)
            return;

        const auto normalised = parameter.convertTo0to1 (*value);

        if (normalised != parameter.getValue())
            parameter.setValueNotifyingHost (normalised);
    }
}

namespace ParameterState
{
    void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData)
    {
        auto state = parameters.copyState();
        state.setProperty (versionAttribute, currentVersion, nullptr);

        // The framework's tree gains a parameter's value only once that parameter has changed, so
        // every child is given its parameter's current value here.
        for (auto child : state)
            if (auto* value = parameters.getRawParameterValue (child.getProperty (idProperty).toString()))
                child.setProperty (valueProperty, value->load(), nullptr);

        if (auto xml = state.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, destData);
    }

    bool restore (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
    {
        // The document follows an 8-byte header, a tag and the text's length in bytes; the text that
        // length marks out must be safe to parse, or the state is not read at all.
        constexpr int headerBytes = 8;

        if (data == nullptr || sizeInBytes <= headerBytes)
            return false;

        const auto* text = static_cast<const char*> (data) + headerBytes;
        const auto textLength = juce::jmin (sizeInBytes - headerBytes, (int) juce::ByteOrder::littleEndianInt (text - 4));

        if (textLength > 0 && ! SafeXmlText::isSafeToParse (text, (size_t) textLength))
            return false;

        const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

        if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
            return false;

        // Every version so far, and any newer one, is read alike: by the children's IDs, which keep
        // their meaning across versions. A later build that converts an older version's values
        // does it here, before they are applied.
        //
        // One pass finds each parameter's entries in document order, so a document of any size
        // costs linear time.
        struct Entries
        {
            juce::RangedAudioParameter* parameter;
            const juce::XmlElement* first;
            int count;
        };
        std::vector<Entries> entries;

        for (auto* stored : xml->getChildWithTagNameIterator (paramType.toString()))
        {
            auto* parameter = parameters.getParameter (stored->getStringAttribute (idProperty));

            if (parameter == nullptr)
                continue;

            auto known = std::find_if (entries.begin(), entries.end(), [parameter] (const Entries& e) { return e.parameter == parameter; });

            if (known == entries.end())
                entries.push_back ({ parameter, stored, 1 });
            else
                ++known->count;
        }

        for (const auto& entry : entries)
            if (entry.count == 1)
                applyStoredValue (*entry.parameter, *entry.first);

        return true;
    }
}
