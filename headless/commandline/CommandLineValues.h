#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

// Reading the command line: the flags of a command, values with their accepted ranges, and the
// errors that say what is wrong and what is accepted. Every command of velorina-render uses these,
// so the messages read alike.
namespace CommandLineValues
{
    // Exit codes: a wrong command line (flag, value, file name) is told apart from a failure to
    // read, process or write a file; a render stopped by a signal exits with 128 + its number.
    inline constexpr int usageErrorExitCode = 2;
    inline constexpr int fileErrorExitCode = 1;
    inline constexpr int signalExitCodeBase = 128;

    // What fail() throws: runVelorinaRender prints "error: <message>" on stderr and returns the
    // code; a batch catches it per file, so that one file's failure does not stop the others.
    struct Failure
    {
        juce::String message;
        int exitCode;
    };

    // Stops the command (or, in a batch, the file) with "error: <message>" and the given exit code.
    [[noreturn]] void fail (const juce::String& message, int exitCode);
    [[noreturn]] void failUsage (const juce::String& message);

    // A number, whole text only, inside [minimum, maximum]; the unit appears in the error. Numbers
    // are decimal, with an optional sign and fraction ("-3", "2.5", ".1"); hexadecimal, exponents
    // and words are refused, and a whole number is one whose value is whole ("16", "16.0"). Bounds
    // that are single-precision values (a parameter's range) accept their decimal text: "0.1" is
    // not refused for lying a hair below 0.1f.
    double parseNumber (const juce::String& flag, const juce::String& text,
                        double minimum, double maximum, const juce::String& unit = {});
    int parseInteger (const juce::String& flag, const juce::String& text, int minimum, int maximum);
    bool parseOnOff (const juce::String& flag, const juce::String& text);

    // A choice's word ("off", "4", "8" or "16") as the value of the oversampling parameter (1, 2, 3
    // or 4); a factor may also be written "4x" or "x4" (as the summary shows it), and "off" as "1x"
    // or "x1".
    float parseOversamplingChoice (const juce::String& flag, const juce::String& text);

    // "off", "4x": a value of the oversampling parameter as the summary names it, one between two
    // choices by its number ("2.5x"); and the same for the factor of the oversampler in force.
    juce::String describeOversamplingChoice (float choice);
    juce::String describeOversamplingFactor (int factor);

    // The choices' words in their order, joined: "off|4|8|16", or "off, 4, 8 or 16".
    juce::String listOversamplingWords (const juce::String& separator, const juce::String& lastSeparator);

    // One line of help: "  --flag VALUE" in a column of its own, then the description.
    juce::String helpLine (const juce::String& flagAndValue, const juce::String& description);

    // Shortest text of a value with at most two decimals: 0.1, -12, 2.5.
    juce::String formatNumber (double value);

    // The arguments of one command split into positional arguments, flags with values ("--name
    // value" or "--name=value") and switches without one ("--name"). Unknown flags, flags without a
    // value and repeated flags fail with a usage error that lists the accepted flags; so does any
    // other word starting with a dash, except "-" itself (standard input or output). "--" ends the
    // flags: every argument after it is positional, so a file may be called "-x".
    class ParsedFlags
    {
    public:
        ParsedFlags (const juce::ArgumentList& arguments, int firstArgument, const juce::StringArray& acceptedFlags,
                     const juce::StringArray& acceptedSwitches = {});

        const juce::StringArray& getPositionals() const noexcept { return positionals; }
        std::optional<juce::String> getValue (const juce::String& flag) const;
        bool hasSwitch (const juce::String& name) const { return switches.contains (name); }

        // Every flag and switch given, for checks of combinations.
        juce::StringArray getGivenNames() const;

    private:
        juce::StringArray positionals, switches;
        std::map<juce::String, juce::String> values;
    };
}
