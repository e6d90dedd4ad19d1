/*
 * Maps a table of command-line flags onto the processor's parameters, in both directions: words
 * from the command line become parameter values, and current values become help text, a summary or
 * JSON. A row's parameter is looked up in the tree, and its Kind chooses how a value is read and
 * written. Values travel in the parameter's own units, such as decibels or percent; the 0..1 form
 * that the tree stores appears only where a parameter is read or set. Parsing is kept apart from
 * setting and changes no parameter.
 */
#include "ParameterFlags.h"
#include "state/ParameterIDs.h"

namespace ParameterFlags
{
    namespace
    {
        enum class Kind
        {
            number,
            onOff,
            oversampling
        };

        // One row ties a flag to its parameter. The name must start with two dashes, because the
        // summary and the JSON drop its first two characters: "--auto-gain" becomes "auto-gain".
        struct Flag
        {
            const char* name;
            const char* parameterID;
            Kind kind;
            const char* valueName;   // none for the oversampling: its choices' words
            const char* unit;
            const char* meaning;
        };

        // The order of the rows is the order of the help lines, the summary and the JSON
        // properties. Range, step and built-in default are absent here on purpose: they come from
        // the parameter itself.
        constexpr Flag flagTable[] {
            { "--input", ParameterIDs::input, Kind::number, "DB", "dB", "input trim before the saturation" },
            { "--saturation", ParameterIDs::saturation, Kind::number, "X", "", "saturation drive" },
            { "--intensity", ParameterIDs::intensity, Kind::number, "PCT", "%", "share of the saturated signal in the blend" },
            { "--output", ParameterIDs::output, Kind::number, "DB", "dB", "output gain" },
            { "--color", ParameterIDs::color, Kind::number, "X", "", "colour of the filters around the saturation" },
            { "--auto-gain", ParameterIDs::gainCompensation, Kind::onOff, "on|off", "", "automatic gain compensation" },
            { "--oversampling", ParameterIDs::oversampling, Kind::oversampling, nullptr, "", "oversampling factor of the saturation" },
        };

        // A row without its parameter ends the command here, so callers can use the reference
        // without a check. The failing call must not return, as there is nothing to return after
        // it.
        juce::RangedAudioParameter& findParameter (juce::AudioProcessorValueTreeState& parameters, const Flag& flag)
        {
            if (auto* parameter = parameters.getParameter (flag.parameterID))
                return *parameter;

            CommandLineValues::fail (juce::String ("the processor has no parameter \"") + flag.parameterID
                                         + "\" for " + flag.name,
                                     CommandLineValues::fileErrorExitCode);
        }

        float currentValue (const juce::RangedAudioParameter& parameter)
        {
            return parameter.convertFrom0to1 (parameter.getValue());
        }

        // The replacements are looked up by parameter ID, not by flag name, and are already in the
        // parameter's units, so only the built-in default needs converting from 0..1.
        float defaultValue (const juce::RangedAudioParameter& parameter, const Flag& flag, const DefaultValues& defaults)
        {
            const auto replaced = defaults.find (flag.parameterID);

            if (replaced != defaults.end())
                return replaced->second;

            return parameter.convertFrom0to1 (parameter.getDefaultValue());
        }

        // Numbers get their unit after a space ("0 dB"), or stand alone when the unit is empty, as
        // for the saturation. The other kinds return early with words.
        juce::String valueText (const Flag& flag, float value)
        {
            switch (flag.kind)
            {
                case Kind::onOff: return value != 0.0f ? "on" : "off";
                case Kind::oversampling: return CommandLineValues::describeOversamplingChoice (value);
                case Kind::number: break;
            }

            const auto text = CommandLineValues::formatNumber (value);
            return juce::String (flag.unit).isEmpty() ? text : text + " " + flag.unit;
        }

        juce::String acceptedValues (const juce::RangedAudioParameter& parameter, const Flag& flag)
        {
            if (flag.kind == Kind::onOff)
                return "on or off";

            if (flag.kind == Kind::oversampling)
                return CommandLineValues::listOversamplingWords (", ", " or ") + " times, also written 4x or x4";

            const auto& range = parameter.getNormalisableRange();
            // The unit follows the upper end only, giving the form "A to B dB".
            auto text = CommandLineValues::formatNumber (range.start) + " to " + valueText (flag, range.end);

            // An interval of 0 means a continuous range in JUCE, so no step is mentioned.
            if (range.interval > 0.0f)
                text << " in steps of " << CommandLineValues::formatNumber (range.interval);

            return text;
        }

        juce::String valueName (const Flag& flag)
        {
            // The oversampling row holds a null valueName, which must not become a string; its
            // words come from the list of choices instead.
            return flag.kind == Kind::oversampling ? CommandLineValues::listOversamplingWords ("|", "|") : flag.valueName;
        }

        // The result is in the parameter's units, with on as 1 and off as 0. For numbers the
        // parser gets the ends of the range but not the step.
        float parseValue (const juce::RangedAudioParameter& parameter, const Flag& flag, const juce::String& text)
        {
            switch (flag.kind)
            {
                case Kind::onOff: return CommandLineValues::parseOnOff (flag.name, text) ? 1.0f : 0.0f;
                case Kind::oversampling: return CommandLineValues::parseOversamplingChoice (flag.name, text);
                case Kind::number: break;
            }

            const auto& range = parameter.getNormalisableRange();
            return (float) CommandLineValues::parseNumber (flag.name, text, range.start, range.end, flag.unit);
        }
    }

    juce::StringArray getFlagNames()
    {
        juce::StringArray names;

        for (const auto& flag : flagTable)
            names.add (flag.name);

        return names;
    }

    juce::String describe (juce::AudioProcessorValueTreeState& parameters, const DefaultValues& defaults)
    {
        juce::String text;

        for (const auto& flag : flagTable)
        {
            auto& parameter = findParameter (parameters, flag);
            // The default shown is the one after replacement, so a command that passes its own
            // defaults documents those rather than the processor's.
            text << CommandLineValues::helpLine (juce::String (flag.name) + " " + valueName (flag),
                                                 juce::String (flag.meaning) + ": " + acceptedValues (parameter, flag)
                                                     + " (default " + valueText (flag, defaultValue (parameter, flag, defaults)) + ")");
        }

        return text;
    }

    // The result has an entry for every row, given or not. Setting it therefore also resets
    // whatever an earlier set of flags left in these parameters.
    Values parse (juce::AudioProcessorValueTreeState& parameters, const CommandLineValues::ParsedFlags& flags,
                  const DefaultValues& defaults)
    {
        Values values;

        for (const auto& flag : flagTable)
        {
            auto& parameter = findParameter (parameters, flag);
            const auto given = flags.getValue (flag.name);
            values[flag.parameterID] = given.has_value() ? parseValue (parameter, flag, *given)
                                                         : defaultValue (parameter, flag, defaults);
        }

        return values;
    }

    // Goes through the map in the order of its IDs, not of the table. An ID that the tree doesn't
    // know is skipped here, whereas findParameter fails. The conversion to 0..1 also snaps the
    // value to the parameter's nearest legal step.
    void set (juce::AudioProcessorValueTreeState& parameters, const Values& values)
    {
        for (const auto& [parameterID, value] : values)
            if (auto* parameter = parameters.getParameter (parameterID))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void apply (juce::AudioProcessorValueTreeState& parameters, const CommandLineValues::ParsedFlags& flags,
                const DefaultValues& defaults)
    {
        // All flags are parsed before the first parameter is set, so a command line that is
        // refused leaves the parameters as they were.
        set (parameters, parse (parameters, flags, defaults));
    }

    juce::String summarise (juce::AudioProcessorValueTreeState& parameters)
    {
        juce::StringArray settings;

        for (const auto& flag : flagTable)
            settings.add (juce::String (flag.name).substring (2) + " "
                          + valueText (flag, currentValue (findParameter (parameters, flag))));

        return settings.joinIntoString (", ");
    }

    juce::var toJson (juce::AudioProcessorValueTreeState& parameters)
    {
        // The object is reference-counted: the var returned at the end takes it over and frees it
        // with its last copy.
        auto* settings = new juce::DynamicObject();

        for (const auto& flag : flagTable)
        {
            const auto value = currentValue (findParameter (parameters, flag));
            const auto name = juce::String (flag.name).substring (2);

            // The decimal value the flag stands for (0.1, not the float nearest it).
            if (flag.kind == Kind::number)
                settings->setProperty (name, CommandLineValues::formatNumber (value).getDoubleValue());
            else
                settings->setProperty (name, valueText (flag, value));
        }

        return juce::var (settings);
    }
}
