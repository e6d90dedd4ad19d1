/*
 * Turns the words of a command line into checked values and builds the messages that refuse them.
 * ParsedFlags first splits the arguments and keeps each flag's text unread; the parse functions
 * then turn such text into a number, an on/off state or an oversampling choice. A refusal goes
 * through failUsage() and fail(), which throws, so a parse function that returns has accepted its
 * text. The describe, list and format functions go the other way, from value to text.
 */
#include "CommandLineValues.h"
#include "state/OversamplingChoices.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace CommandLineValues
{
    void fail (const juce::String& message, int exitCode)
    {
        throw Failure { message, exitCode };
    }

    void failUsage (const juce::String& message)
    {
        fail (message + " (see --help)", usageErrorExitCode);
    }

    juce::String formatNumber (double value)
    {
        auto text = juce::String (value, 2);

        // The zeros go before the point: "3.00" becomes "3." and then "3". A text without a point
        // is left alone, or "100" would shrink to "1".
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        // A small negative value such as -0.001 rounds to "-0.00", which the trimming leaves as
        // "-0".
        return text == "-0" ? juce::String ("0") : text;
    }

    juce::String helpLine (const juce::String& flagAndValue, const juce::String& description)
    {
        constexpr int descriptionColumn = 28;
        // Padding to 27 characters plus one space starts the description at column 28, counted
        // from 0; a longer flag text is not cut and still gets its space.
        return ("  " + flagAndValue).paddedRight (' ', descriptionColumn - 1) + " " + description + "\n";
    }

    static juce::String describeRange (double minimum, double maximum, const juce::String& unit)
    {
        const auto suffix = unit.isEmpty() ? juce::String() : " " + unit;
        return formatNumber (minimum) + " to " + formatNumber (maximum) + suffix;
    }

    namespace
    {
        // The one way numbers are written on the command line: decimal, with an optional sign
        // and fraction ("-3", "+2.5", ".1", "10."), never hexadecimal, exponents or words.
        bool isDecimal (const juce::String& text)
        {
            auto* character = text.toRawUTF8();
            auto digits = 0, points = 0;

            if (*character == '+' || *character == '-')
                ++character;

            for (; *character != 0; ++character)
            {
                if (*character >= '0' && *character <= '9')
                    ++digits;
                else if (*character == '.' && points++ == 0)
                    continue;
                else
                    return false;
            }

            return digits > 0;
        }
    }

    double parseNumber (const juce::String& flag, const juce::String& text,
                        double minimum, double maximum, const juce::String& unit)
    {
        const auto trimmed = text.trim();

        // Checked before strtod, which would itself take "0x10", "1e3" or "inf" and stop silently
        // at trailing letters.
        if (! isDecimal (trimmed))
            failUsage (flag + " \"" + text + "\" is not a number; accepted "
                       + describeRange (minimum, maximum, unit));

        const auto value = std::strtod (trimmed.toRawUTF8(), nullptr);

        // A bound held in single precision lies up to half a float step off its decimal text.
        const auto slack = (std::abs (minimum) + std::abs (maximum)) * (double) std::numeric_limits<float>::epsilon();

        if (value < minimum - slack || value > maximum + slack)
            failUsage (flag + " " + text + " is out of range; accepted " + describeRange (minimum, maximum, unit));

        // Brings a value that passed only through the slack back to the bound: with a minimum of
        // 0.1f, about 0.1000000015, the text "0.1" lies just below it and returns the minimum
        // itself.
        return juce::jlimit (minimum, maximum, value);
    }

    int parseInteger (const juce::String& flag, const juce::String& text, int minimum, int maximum)
    {
        const auto trimmed = text.trim();
        const auto accepted = "accepted " + juce::String (minimum) + " to " + juce::String (maximum);

        // NaN stands for text that is not decimal; it equals nothing, not even its own floor, so
        // the negated test below refuses it together with fractions such as 2.5.
        const auto value = isDecimal (trimmed) ? std::strtod (trimmed.toRawUTF8(), nullptr) : std::nan ("");

        if (! (value == std::floor (value)))
            failUsage (flag + " \"" + text + "\" is not a whole number; " + accepted);

        // Too many digits for a double become infinity, which passes the whole-number test but
        // fails here, so the cast below only meets values that fit an int.
        if (value < minimum || value > maximum)
            failUsage (flag + " " + text + " is out of range; " + accepted);

        return (int) value;
    }

    bool parseOnOff (const juce::String& flag, const juce::String& text)
    {
        if (text == "on")
            return true;
        if (text == "off")
            return false;

        failUsage (flag + " \"" + text + "\" is not accepted; accepted on or off");
    }

    namespace
    {
        // What follows or leads a factor: "4x", "x4".
        constexpr char factorMark = 'x';

        // Removes at most one mark, a trailing one first, and leaves a lone "x" as it is.
        juce::String withoutFactorMark (const juce::String& text)
        {
            const auto lower = text.toLowerCase();

            if (lower.length() > 1 && lower.endsWithChar (factorMark))
                return lower.dropLastCharacters (1);

            if (lower.length() > 1 && lower.startsWithChar (factorMark))
                return lower.substring (1);

            return lower;
        }
    }

    // Returns the parameter's value, not the factor: "X4" is reduced to "4", matches that choice's
    // word and gives 2.
    float parseOversamplingChoice (const juce::String& flag, const juce::String& text)
    {
        const auto factor = withoutFactorMark (text.trim());

        // "1" is the factor of "off".
        for (const auto& choice : OversamplingChoices::choices)
            if (factor == choice.commandLineWord || factor == juce::String (choice.factor))
                return choice.parameterValue;

        failUsage (flag + " \"" + text + "\" is not accepted; accepted " + listOversamplingWords (", ", " or ")
                   + " (also written 4x or x4, and off as 1x)");
    }

    // A value in the table gives its word, one between two choices its number; the mark is added
    // only above the value of off, so 2 reads "4x", 2.5 reads "2.5x" and off stays bare.
    juce::String describeOversamplingChoice (float choice)
    {
        const auto index = OversamplingChoices::indexOf (choice);
        const auto name = index.has_value() ? juce::String (OversamplingChoices::choices[*index].commandLineWord)
                                            : formatNumber (choice);

        return choice > OversamplingChoices::off.parameterValue ? name + factorMark : name;
    }

    // A factor that belongs to a choice is named through it, so 1 reads "off"; another one, such
    // as 2, reads "2x".
    juce::String describeOversamplingFactor (int factor)
    {
        if (const auto* choice = OversamplingChoices::withFactor (factor))
            return describeOversamplingChoice (choice->parameterValue);

        return juce::String (factor) + factorMark;
    }

    juce::String listOversamplingWords (const juce::String& separator, const juce::String& lastSeparator)
    {
        juce::String list;

        for (size_t index = 0; index < OversamplingChoices::choices.size(); ++index)
        {
            if (index > 0)
                list << (index + 1 == OversamplingChoices::choices.size() ? lastSeparator : separator);

            list << OversamplingChoices::choices[index].commandLineWord;
        }

        return list;
    }

    //==============================================================================
    ParsedFlags::ParsedFlags (const juce::ArgumentList& arguments, int firstArgument, const juce::StringArray& acceptedFlags,
                              const juce::StringArray& acceptedSwitches)
    {
        auto accepted = acceptedFlags;
        accepted.addArray (acceptedSwitches);

        for (int i = firstArgument; i < arguments.size(); ++i)
        {
            const auto text = arguments[i].text;

            if (text == "--")
            {
                for (++i; i < arguments.size(); ++i)
                    positionals.add (arguments[i].text);

                break;
            }

            if (! text.startsWithChar ('-') || text == "-")
            {
                positionals.add (text);
                continue;
            }

            const auto hasInlineValue = text.containsChar ('=');
            // Only the first "=" splits, so "--suffix=a=b" has the value "a=b" and "--suffix=" an
            // empty one.
            const auto flag = hasInlineValue ? text.upToFirstOccurrenceOf ("=", false, false) : text;

            if (! accepted.contains (flag))
                failUsage ("unknown option " + flag + "; accepted: " + accepted.joinIntoString (", ")
                           + " (give -- before a file name that starts with a dash)");

            if (values.count (flag) != 0 || switches.contains (flag))
                failUsage (flag + " is given more than once");

            // A flag that is not a switch and has no inline value takes the next argument whatever
            // it looks like, so a negative number such as "-3" can follow its flag.
            if (acceptedSwitches.contains (flag))
            {
                if (hasInlineValue)
                    failUsage (flag + " takes no value");

                switches.add (flag);
            }
            else if (hasInlineValue)
                values[flag] = text.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                values[flag] = arguments[++i].text;
            else
                failUsage (flag + " needs a value");
        }
    }

    juce::StringArray ParsedFlags::getGivenNames() const
    {
        auto names = switches;

        for (const auto& entry : values)
            names.add (entry.first);

        return names;
    }

    // No value means the flag was not given; "--suffix=" returns an empty text instead.
    std::optional<juce::String> ParsedFlags::getValue (const juce::String& flag) const
    {
        const auto found = values.find (flag);

        if (found == values.end())
            return std::nullopt;

        return found->second;
    }
}
