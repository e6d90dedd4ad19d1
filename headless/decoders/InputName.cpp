/*
 * Words an input for error messages and turns a problem with it into a file error through
 * CommandLineValues. The path doubles as a switch: conversionHint names the file when it is set
 * and suggests a pipeline or a saved copy when it is empty.
 */
#include "InputName.h"
#include "commandline/CommandLineValues.h"

InputName::InputName (juce::String textToUse, juce::String pathToUse)
    : text (std::move (textToUse)), path (std::move (pathToUse))
{
}

InputName InputName::forFile (const juce::File& file)
{
    return { "input \"" + file.getFullPathName() + "\"", file.getFullPathName() };
}

InputName InputName::forStandardInput() { return { "standard input", {} }; }

void InputName::fail (const juce::String& problem) const
{
    CommandLineValues::fail (text + " " + problem, CommandLineValues::fileErrorExitCode);
}

juce::String InputName::conversionHint (const juce::String& soxType, const juce::String& soxArguments, bool soxMustSeek) const
{
    if (path.isNotEmpty())
        return "convert it first, e.g. sox \"" + path + "\" " + soxArguments + " converted.wav";

    // Only an input without a path gets here, so the command uses a made-up name, such as in.aiff
    // for a soxType of aiff.
    if (soxMustSeek)
        return "save it as a file and convert that, e.g. sox in." + soxType + " " + soxArguments + " converted.wav";

    return "convert it on the way, e.g. ... | sox -t " + soxType + " - " + soxArguments + " -t wav - | velorina-render - OUT";
}
