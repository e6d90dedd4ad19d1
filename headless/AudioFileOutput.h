#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

// Writing the rendered audio: the format follows OUT's extension, the samples go into a hidden
// temporary file beside OUT, and only a complete file that reads back whole replaces OUT. A failure
// at any point leaves no partial file and an existing OUT as it was.
struct OutputFormatChoice
{
    juce::AudioFormat* format = nullptr;
    int bitsPerSample = 0;
    juce::String description;    // "32-bit float WAV"
};

// The format of OUT's extension at the bit depth of --bits, else that format's default.
OutputFormatChoice chooseOutputFormat (const juce::File& output, const std::optional<juce::String>& bitsFlag,
                                       juce::AudioFormatManager& formats);

// Help text for OUT and --bits.
juce::String describeOutputFormats();

// Refuses an OUT that is the input itself (through any path spelling or link), a folder, a
// write-protected file or a file in a folder that does not exist or cannot be written. Returns the
// file to replace: OUT, or the file a symbolic link named OUT points to.
juce::File checkOutputLocation (const juce::File& output, const juce::File* input);

class AudioFileOutput
{
public:
    AudioFileOutput (const juce::File& target, const OutputFormatChoice& choice, double sampleRate, int numChannels);

    juce::AudioFormatWriter& getWriter() noexcept  { return *writer; }

    // Closes the file, checks that it reads back with the expected length and moves it onto the target.
    void commit (juce::int64 expectedLength, juce::AudioFormatManager& formats);

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
