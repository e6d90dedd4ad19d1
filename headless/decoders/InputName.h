#pragma once

#include <juce_core/juce_core.h>

// How the renderer's messages name an input, and how a sox command that converts it names it: a
// file by its path, standard input in a pipeline.
class InputName
{
public:
    static InputName forFile (const juce::File& file);
    static InputName forStandardInput();

    // `input "/path/in.wav"`, or `standard input`.
    const juce::String& getText() const noexcept { return text; }

    // Stops with a file error: the name, then the problem.
    [[noreturn]] void fail (const juce::String& problem) const;

    // "convert it first, e.g. sox "/path/in.aiff" -e signed-integer -b 24 converted.wav", or for
    // standard input the same conversion in the pipeline; `soxType` is the input's type for sox.
    // What sox can convert only by seeking cannot come through a pipe: it is converted from a file.
    juce::String conversionHint (const juce::String& soxType, const juce::String& soxArguments,
                                 bool soxMustSeek = false) const;

private:
    InputName (juce::String textToUse, juce::String pathToUse);

    juce::String text, path;   // the path is empty for standard input
};
