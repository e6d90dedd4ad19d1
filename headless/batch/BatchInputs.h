#pragma once

#include "render/AudioFileOutput.h"

#include <vector>

class RenderJob;

// The files of a batch: every IN that is a file, the audio files in every IN that is a folder (with
// --recursive, the whole tree below it), each mapped to its output in the output folder. Checked
// before anything renders: two inputs that would be written to the same output, or an output that
// would be one of the inputs (or replace its own), are refused with a usage error.
struct BatchItem
{
    juce::File input;
    juce::String label;            // the input's path below the folder given, or its file name
    juce::File output;             // DIR/<label without extension><suffix>.<extension>
    OutputFormatChoice format;     // what the output's name gives, at --bits where given
    juce::String unreadableName;   // a path that is not UTF-8, shown with its other bytes as \xNN: a file that fails
};

struct BatchLayout
{
    juce::File outputFolder;
    juce::String suffix;
    bool recursive = false;
};

std::vector<BatchItem> collectBatchItems (const juce::StringArray& inputs, const BatchLayout& layout, RenderJob& job);

// ".wav .aif .aiff .flac .ogg": what a folder's audio files end in.
juce::StringArray batchInputExtensions();
