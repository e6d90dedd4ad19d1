#pragma once

#include "WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

// Writing the rendered audio: the format follows OUT's extension, the samples go into a hidden
// temporary file beside OUT, and only a complete file that reads back whole replaces OUT. A failure
// at any point leaves no partial file and an existing OUT as it was. "-" as OUT writes WAV to
// standard output instead.
struct OutputFormatChoice
{
    juce::AudioFormat* format = nullptr;
    int bitsPerSample = 0;
    bool isWav = false;
    juce::String description;   // "32-bit float WAV"

    bool isFloat() const noexcept { return bitsPerSample == 32; }
};

// The format of OUT's extension (WAV for standard output) at the bit depth of --bits, else that
// format's default.
OutputFormatChoice chooseOutputFormat (const juce::File& output, const std::optional<juce::String>& bitsFlag,
                                       juce::AudioFormatManager& formats);
OutputFormatChoice chooseStandardOutputFormat (const std::optional<juce::String>& bitsFlag,
                                               juce::AudioFormatManager& formats);

// Where a render's samples go, and the last step that makes them the output.
class RenderOutput
{
public:
    virtual ~RenderOutput() = default;

    virtual juce::AudioFormatWriter& getWriter() noexcept = 0;

    // Finishes the output, which must hold `length` samples by then.
    virtual void commit (juce::int64 length) = 0;
};

// Help text for OUT and --bits.
juce::String describeOutputFormats();

// Refuses an OUT that is the input itself (through any path spelling or link), a folder, a
// write-protected file or a file in a folder that does not exist or cannot be written. Returns the
// file to replace: OUT, or the file a symbolic link named OUT points to.
juce::File checkOutputLocation (const juce::File& output, const juce::File* input);

class AudioFileOutput : public RenderOutput
{
public:
    // `expectedLength`, where known, is the length the file will have.
    AudioFileOutput (const juce::File& target, const OutputFormatChoice& choice, double sampleRate, int numChannels);

    juce::AudioFormatWriter& getWriter() noexcept override { return *writer; }

    // Closes the file, checks that it reads back with the expected length and moves it onto the target.
    void commit (juce::int64 length) override;

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// WAV on standard output, its header first: the length it announces is the one expected, where known.
class StandardOutput : public RenderOutput
{
public:
    StandardOutput (const OutputFormatChoice& choice, double sampleRate, int numChannels,
                    std::optional<juce::int64> expectedLength);

    juce::AudioFormatWriter& getWriter() noexcept override { return *writer; }
    void commit (juce::int64 length) override;

private:
    std::unique_ptr<WavFileWriter> writer;
};
