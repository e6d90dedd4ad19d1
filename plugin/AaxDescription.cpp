/*
 * Turns the build's plug-in settings and a processor's answers into one plain Description, then
 * checks it for problems or converts it to JSON. describe() does the gathering: it collects names
 * and meters, tries each pair of stem formats against the processor, and lists the parameters.
 * What it returns holds copies and no pointer to the processor, so findProblems() and toJson()
 * work long after a temporary processor is gone. The indices in stemFormats() feed the type IDs,
 * so the table, the two ID bases and pluginTypeId() have to be changed together.
 */
#include "AaxDescription.h"

// The factory that a JUCE plug-in defines for its wrappers. It hands over ownership of the new
// processor, which describePlugin() puts straight into a unique_ptr.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// Settings the build may leave out; the framework's defaults then disable nothing.
#ifndef JucePlugin_AAXDisableAudioSuite
#define JucePlugin_AAXDisableAudioSuite 0
#endif

namespace AaxDescription
{
    namespace
    {
        // Type IDs start from 'jcaa' for native and 'jyaa' for offline processing; the stem indices of
        // the main input and output are added to the last two characters.
        constexpr juce::uint32 nativeTypeIdBase = 0x6a636161;
        constexpr juce::uint32 offlineTypeIdBase = 0x6a796161;

        // Parameter names are asked for in full; the host shortens them for its displays itself.
        constexpr int fullNameLength = 1024;

        // The meter categories are the ones whose upper 16 bits hold 2.
        bool isMeter (const juce::AudioProcessorParameter& parameter)
        {
            constexpr unsigned int meterGroup = 2;
            // For instance 0x20001 shifted right by 16 bits gives 2, a meter, while a generic
            // parameter's category 0 gives 0.
            return (static_cast<unsigned int> (parameter.getCategory()) >> 16) == meterGroup;
        }

        // Starts from the layout the processor has now and replaces only bus 0 on each side, so a
        // side chain or other extra bus keeps its current format while the main pair is tried. A
        // side without buses is left empty, because there is no element 0 to refer to.
        juce::AudioProcessor::BusesLayout mainLayout (const juce::AudioProcessor& processor,
                                                      const juce::AudioChannelSet& input,
                                                      const juce::AudioChannelSet& output)
        {
            auto layout = processor.getBusesLayout();

            if (! layout.inputBuses.isEmpty())
                layout.inputBuses.getReference (0) = input;

            if (! layout.outputBuses.isEmpty())
                layout.outputBuses.getReference (0) = output;

            return layout;
        }

        juce::Array<Component> acceptedComponents (juce::AudioProcessor& processor)
        {
            juce::Array<Component> components;

            // Eleven inputs by eleven outputs make 121 questions to the processor. The accepted
            // pairs come out grouped by input, in the order of the stem table.
            for (auto& input : stemFormats())
            {
                for (auto& output : stemFormats())
                {
                    // This only asks; the processor's active layout stays as it is, so each pair
                    // is tried from the same starting point.
                    if (! processor.checkBusesLayoutSupported (mainLayout (processor, input.layout, output.layout)))
                        continue;

                    Component component;
                    component.input = input;
                    component.output = output;
                    component.manufacturerCode = fourCharacterCode (static_cast<juce::uint32> (JucePlugin_AAXManufacturerCode));
                    component.productCode = fourCharacterCode (static_cast<juce::uint32> (JucePlugin_AAXProductId));
                    component.nativeTypeId = fourCharacterCode (pluginTypeId (input, output, false));

                    // With offline processing disabled the offline ID stays an empty string, and
                    // the JSON shows it that way.
                    if (! JucePlugin_AAXDisableAudioSuite)
                        component.offlineTypeId = fourCharacterCode (pluginTypeId (input, output, true));

                    component.bypassAllowed = ! JucePlugin_AAXDisableBypass;
                    component.multiMono = ! JucePlugin_AAXDisableMultiMono;
                    // The main input is the first input bus, so a second one is what counts as a
                    // side chain.
                    component.sideChain = processor.getBusCount (true) > 1;
                    components.add (component);
                }
            }

            return components;
        }

        // Reads a parameter through the most specific interface it offers. One without a hosted ID
        // keeps an empty ID, which findProblems() reports.
        Parameter describeParameter (juce::AudioProcessorParameter& parameter)
        {
            Parameter result;
            result.name = parameter.getName (fullNameLength);

            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
                result.id = withId->getParameterID();

            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter))
            {
                const auto& range = ranged->getNormalisableRange();
                result.minimum = range.start;
                result.maximum = range.end;
                result.step = range.interval;
                // getDefaultValue() is normalised, while minimum and maximum are in the
                // parameter's own units, so the default is converted to match them. On a linear
                // range from 0 to 100, a stored 0.5 becomes 50.
                result.defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
            }
            else
            {
                // Without a range the parameter is described in normalised terms: the struct's own
                // 0 to 1 with step 0 stays, and the default needs no conversion.
                result.defaultValue = parameter.getDefaultValue();
            }

            return result;
        }

        juce::Array<Parameter> hostParameters (juce::AudioProcessor& processor)
        {
            juce::Array<Parameter> parameters;

            for (auto* parameter : processor.getParameters())
                parameters.add (describeParameter (*parameter));

            // A processor with its own bypass parameter gets no second one. Otherwise the entry
            // goes last, with the struct's range of 0 to 1 and default of 0, and the step of 1
            // makes it an on/off switch that starts off.
            if (processor.getBypassParameter() == nullptr)
            {
                Parameter bypass;
                bypass.id = bypassParameterId;
                bypass.name = bypassParameterName;
                bypass.step = 1.0f;
                bypass.addedByHost = true;
                parameters.add (bypass);
            }

            return parameters;
        }

        Collection collection()
        {
            Collection result;
            // The setting's expansion is turned into text here, so it is expected as bare
            // characters and not as a quoted literal like the settings below.
            result.identifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
            result.manufacturer = JucePlugin_Manufacturer;
            result.packageNames = { JucePlugin_Desc, JucePlugin_Name };
            result.versionCode = JucePlugin_VersionCode;
            result.version = JucePlugin_VersionString;
            return result;
        }

        // The float's shortest decimal text, so that 0.01f is written as 0.01.
        juce::var toJson (float value)
        {
            // Widening 0.01f directly to double would give about 0.00999999978; going through the
            // text gives the double nearest to 0.01.
            return juce::String (value).getDoubleValue();
        }

        juce::var toJson (const StemFormat& format)
        {
            return format.name;
        }

        juce::var toJson (const Component& component)
        {
            // The var takes a counted reference to the object, which frees it with the last var
            // that holds it. The same goes for the other objects made below.
            auto* object = new juce::DynamicObject();
            object->setProperty ("input", toJson (component.input));
            object->setProperty ("output", toJson (component.output));
            object->setProperty ("manufacturerCode", component.manufacturerCode);
            object->setProperty ("productCode", component.productCode);
            object->setProperty ("nativeTypeId", component.nativeTypeId);
            object->setProperty ("offlineTypeId", component.offlineTypeId);
            object->setProperty ("bypassAllowed", component.bypassAllowed);
            object->setProperty ("multiMono", component.multiMono);
            object->setProperty ("sideChain", component.sideChain);
            return juce::var (object);
        }

        juce::var toJson (const Parameter& parameter)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", parameter.id);
            object->setProperty ("name", parameter.name);
            object->setProperty ("minimum", toJson (parameter.minimum));
            object->setProperty ("maximum", toJson (parameter.maximum));
            object->setProperty ("step", toJson (parameter.step));
            object->setProperty ("default", toJson (parameter.defaultValue));
            object->setProperty ("addedByHost", parameter.addedByHost);
            return juce::var (object);
        }

        juce::var toJson (const Collection& entry)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("identifier", entry.identifier);
            object->setProperty ("manufacturer", entry.manufacturer);
            object->setProperty ("packageNames", entry.packageNames);
            object->setProperty ("version", entry.version);
            object->setProperty ("versionCode", entry.versionCode);
            return juce::var (object);
        }

        // The item overloads of toJson have to stand above this template. One added below it in
        // the unnamed namespace would not be found when the template is used.
        template <typename Item>
        juce::var toJsonArray (const juce::Array<Item>& items)
        {
            juce::Array<juce::var> array;

            for (auto& item : items)
                array.add (toJson (item));

            return array;
        }
    }

    const std::vector<StemFormat>& stemFormats()
    {
        // Built once, on the first call, and shared by reference afterwards. An index is part of
        // every type ID made from its format, so renumbering a row changes the IDs under which
        // hosts know the plug-in.
        static const std::vector<StemFormat> formats {
            { "mono", juce::AudioChannelSet::mono(), 1 },
            { "stereo", juce::AudioChannelSet::stereo(), 2 },
            { "LCR", juce::AudioChannelSet::createLCR(), 3 },
            { "LCRS", juce::AudioChannelSet::createLCRS(), 4 },
            { "quad", juce::AudioChannelSet::quadraphonic(), 5 },
            { "5.0", juce::AudioChannelSet::create5point0(), 6 },
            { "5.1", juce::AudioChannelSet::create5point1(), 7 },
            { "6.0", juce::AudioChannelSet::create6point0(), 8 },
            { "6.1", juce::AudioChannelSet::create6point1(), 9 },
            { "7.0 SDDS", juce::AudioChannelSet::create7point0SDDS(), 10 },
            { "7.1 SDDS", juce::AudioChannelSet::create7point1SDDS(), 11 },
        };

        return formats;
    }

    juce::String fourCharacterCode (juce::uint32 code)
    {
        juce::String text;

        // Takes the highest byte first, so the text reads in the order of the hexadecimal digits:
        // 0x6a, 0x63, 0x62, 0x62 become j, c, b, b.
        for (int shift = 24; shift >= 0; shift -= 8)
            text += static_cast<char> ((code >> shift) & 0xff);

        return text;
    }

    juce::uint32 pluginTypeId (const StemFormat& input, const StemFormat& output, bool offline)
    {
        const auto base = offline ? offlineTypeIdBase : nativeTypeIdBase;
        // The input index lands in the third character and the output index in the fourth. Mono to
        // stereo adds 0x0102 to 0x6a636161, giving 0x6a636263 or "jcbc". The highest index, 11,
        // turns 'a' into 'l', so neither character carries into its neighbour.
        return base + static_cast<juce::uint32> (input.index * 256 + output.index);
    }

    Description describe (juce::AudioProcessor& processor)
    {
        Description description;
        description.names.add (JucePlugin_Name);
        description.names.addArray (processor.getAlternateDisplayNames());
        // Compares with case, so names that differ only in capitals both stay. The first of equal
        // names is kept, which leaves the plug-in's main name in front.
        description.names.removeDuplicates (false);
        description.category = JucePlugin_AAXCategory;

        for (auto* parameter : processor.getParameters())
            if (isMeter (*parameter))
                description.meters.add (parameter->getName (fullNameLength));

        description.components = acceptedComponents (processor);
        description.collection = collection();
        description.parameters = hostParameters (processor);
        return description;
    }

    Description describePlugin()
    {
        std::unique_ptr<juce::AudioProcessor> temporary (createPluginFilter());
        return describe (*temporary);
    }

    juce::StringArray findProblems (const Description& description)
    {
        juce::StringArray problems;

        if (description.components.isEmpty())
            problems.add ("no pair of main input and output formats is accepted");

        juce::StringArray idsAsCut;

        for (auto& parameter : description.parameters)
        {
            if (parameter.id.isEmpty())
                problems.add ("parameter \"" + parameter.name + "\" has no ID");

            if (parameter.id.length() > maximumParameterIdLength)
                problems.add ("parameter ID \"" + parameter.id + "\" is longer than "
                              + juce::String (maximumParameterIdLength) + " characters and would be cut");

            // Duplicates are looked for after the cut, since two long IDs that differ only from
            // the 32nd character on become the same for the host. The bypass entry added by
            // hostParameters() is in this list too, so a parameter that takes its ID is caught.
            const auto cut = parameter.id.substring (0, maximumParameterIdLength);

            if (idsAsCut.contains (cut))
                problems.add ("parameter ID \"" + cut + "\" is used twice");

            idsAsCut.add (cut);
        }

        return problems;
    }

    juce::var toJson (const Description& description)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("names", description.names);
        object->setProperty ("category", description.category);
        object->setProperty ("meters", description.meters);
        object->setProperty ("components", toJsonArray (description.components));
        object->setProperty ("collection", toJson (description.collection));
        object->setProperty ("parameters", toJsonArray (description.parameters));
        return juce::var (object);
    }
}
