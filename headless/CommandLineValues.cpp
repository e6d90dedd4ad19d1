/*
 * Turns command-line text into checked values, and formats values and ranges for help and error
 * messages. ParsedFlags first splits the arguments into positionals and flag texts; the parse
 * functions then convert one text each and name the flag, the text and what is accepted when they
 * refuse it. Refusals go through failUsage to fail, which throws, so no parse function returns a
 * value for bad input.
 */
#include "CommandLineValues.h"

#include <cstdlib>

namespace CommandLineValues
{
    void fail (const juce::String& message, int exitCode)
    {
        juce::ConsoleApplication::fail ("error: " + message, exitCode);
        std::abort(); // not reached: ConsoleApplication::fail throws to the command dispatcher
    }

    void failUsage (const juce::String& message)
    {
        fail (message + " (see --help)", usageErrorExitCode);
    }

    juce::String formatNumber (double value)
    {
        // Two decimals, then trailing zeros and a bare point are removed: 1.50 becomes "1.5" and
        // 48000.00 becomes "48000". Zeros go only when there is a point, or 100 would shrink to 1.
        // A small negative such as -0.001 ends as "-0", which is shown as "0".
        auto text = juce::String (value, 2);

        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        return text == "-0" ? juce::String ("0") : text;
    }

    juce::String helpLine (const juce::String& flagAndValue, const juce::String& description)
    {
        // The padding fills 27 characters and the space makes 28. A longer flag text isn't cut;
        // its description just starts further right.
        constexpr int descriptionColumn = 28;
        return ("  " + flagAndValue).paddedRight (' ', descriptionColumn - 1) + " " + description + "\n";
    }

    static juce::String describeRange (double minimum, double maximum, const juce::String& unit)
    {
        const auto suffix = unit.isEmpty() ? juce::String() : " " + unit;
        return formatNumber (minimum) + " to " + formatNumber (maximum) + suffix;
    }

    double parseNumber (const juce::String& flag, const juce::String& text,
                        double minimum, double maximum, const juce::String& unit)
    {
        const auto trimmed = text.trim();
        char* end = nullptr;
        const auto value = std::strtod (trimmed.toRawUTF8(), &end);

        // The whole text must be used up, so "12x" is refused. Empty text needs its own test, as
        // strtod then stops at the terminator as if all had been read. The finite test refuses
        // "nan", "inf" and overflows such as 1e999.
        if (trimmed.isEmpty() || end == nullptr || *end != '\0' || ! std::isfinite (value))
            failUsage (flag + " \"" + text + "\" is not a number; accepted "
                       + describeRange (minimum, maximum, unit));

        if (value < minimum || value > maximum)
            failUsage (flag + " " + text + " is out of range; accepted " + describeRange (minimum, maximum, unit));

        return value;
    }

    int parseInteger (const juce::String& flag, const juce::String& text, int minimum, int maximum)
    {
        const auto trimmed = text.trim();

        // Only digits pass, so signs and decimal points are refused here.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            failUsage (flag + " \"" + text + "\" is not a whole number; accepted "
                       + juce::String (minimum) + " to " + juce::String (maximum));

        const auto value = trimmed.getLargeIntValue();

        // Up to ten digits always fit the 64-bit value; the length test refuses longer text, which
        // could overflow it. The range is compared before the cast to int, so 4294967297 can't
        // wrap round to 1.
        if (trimmed.length() > 10 || value < minimum || value > maximum)
            failUsage (flag + " " + text + " is out of range; accepted "
                       + juce::String (minimum) + " to " + juce::String (maximum));

        return (int) value;
    }

    bool parseOnOff (const juce::String& flag, const juce::String& text)
    {
        if (text == "on")   return true;
        if (text == "off")  return false;

        failUsage (flag + " \"" + text + "\" is not accepted; accepted on or off");
    }

    namespace
    {
        struct OversamplingChoice
        {
            const char* name;
            float parameterValue;
        };

        // The parameter's whole values 1 to 4 stand for no oversampling and 4, 8 and 16 times.
        constexpr OversamplingChoice oversamplingTable[] { { "off", 1.0f }, { "4", 2.0f }, { "8", 3.0f }, { "16", 4.0f } };
    }

    float parseOversamplingChoice (const juce::String& flag, const juce::String& text)
    {
        for (const auto& choice : oversamplingTable)
            if (text == choice.name)
                return choice.parameterValue;

        failUsage (flag + " \"" + text + "\" is not accepted; accepted off, 4, 8 or 16");
    }

    juce::String oversamplingChoiceName (float choice)
    {
        // Exact comparison works because the table holds small whole numbers: 3 gives "8". A value
        // between them, such as 2.5, is shown as a number.
        for (const auto& entry : oversamplingTable)
            if (entry.parameterValue == choice)
                return entry.name;

        return formatNumber (choice);
    }

    //==============================================================================
    ParsedFlags::ParsedFlags (const juce::ArgumentList& arguments, int firstArgument, const juce::StringArray& acceptedFlags)
    {
        for (int i = firstArgument; i < arguments.size(); ++i)
        {
            const auto text = arguments[i].text;

            // A lone "-" doesn't start with two dashes, so it stays a positional and can name a
            // standard stream.
            if (! text.startsWith ("--"))
            {
                positionals.add (text);
                continue;
            }

            // Only the first "=" separates, so "--name=a=b" gives the value "a=b".
            const auto hasInlineValue = text.containsChar ('=');
            const auto flag = hasInlineValue ? text.upToFirstOccurrenceOf ("=", false, false) : text;

            if (! acceptedFlags.contains (flag))
                failUsage ("unknown option " + flag + "; accepted: " + acceptedFlags.joinIntoString (", "));

            // Checked before storing, as the assignment below would silently replace the earlier
            // value.
            if (values.count (flag) != 0)
                failUsage (flag + " is given more than once");

            // Without "=", the next argument is the value whatever it looks like, which lets a
            // negative number such as -6 through. Advancing i here keeps the loop from reading it
            // again as a positional.
            if (hasInlineValue)
                values[flag] = text.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                values[flag] = arguments[++i].text;
            else
                failUsage (flag + " needs a value");
        }
    }

    std::optional<juce::String> ParsedFlags::getValue (const juce::String& flag) const
    {
        // An absent flag gives nothing, while one given as "--name=" gives an empty text, so
        // callers can tell them apart.
        const auto found = values.find (flag);

        if (found == values.end())
            return std::nullopt;

        return found->second;
    }
}
