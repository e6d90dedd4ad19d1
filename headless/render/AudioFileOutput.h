#pragma once

#include "commandline/Interruption.h"
#include "writers/StandardStreams.h"
#include "writers/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

// Writing the rendered audio: the format follows OUT's extension (the real name of the file a link
// points to), the samples go into a hidden temporary file beside OUT, and only a complete file that
// reads back whole replaces OUT, keeping the replaced file's mode and owner. A failure at any point
// leaves no partial file and an existing OUT as it was. "-" as OUT writes WAV to standard output
// instead, and a FIFO or a device as OUT is written the same way, as a stream.
struct OutputFormatChoice
{
    juce::AudioFormat* format = nullptr;
    int bitsPerSample = 0;
    bool isWav = false;
    juce::String formatName;    // "WAV"
    juce::String description;   // "32-bit float WAV"

    bool isFloat() const noexcept { return bitsPerSample == 32; }
};

// The format of OUT's extension, or of the extension of the file it links to (WAV for standard
// output), at the bit depth of --bits, else that format's default.
OutputFormatChoice chooseOutputFormat (const juce::File& output, const std::optional<juce::String>& bitsFlag,
                                       juce::AudioFormatManager& formats);
OutputFormatChoice chooseStandardOutputFormat (const std::optional<juce::String>& bitsFlag,
                                               juce::AudioFormatManager& formats);

// The same format at the bit depth of an input of `bits` (float or integer): integer stays integer
// at the depth the format offers for it, float stays float where the format holds float.
OutputFormatChoice keepInputDepth (const OutputFormatChoice& choice, int bits, bool isFloat);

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

struct OutputLocation
{
    juce::File target;       // OUT, or the file a symbolic link named OUT points to
    bool isStream = false;   // a FIFO or a character device, written in order like standard output
};

// Refuses an OUT that is the input itself (through any path spelling or link), a folder, a
// block device or a socket, a write-protected file, a name longer than its file system takes, or
// a file in a folder that does not exist or cannot be written.
OutputLocation checkOutputLocation (const juce::File& output, const juce::File* input);

class AudioFileOutput : public RenderOutput
{
public:
    AudioFileOutput (const juce::File& target, const OutputFormatChoice& choice, double sampleRate, int numChannels);

    juce::AudioFormatWriter& getWriter() noexcept override { return *writer; }

    // Closes the file, checks that it reads back with the expected length and moves it onto the
    // target, with the mode and owner of the file it replaces.
    void commit (juce::int64 length) override;

private:
    juce::File target;
    juce::TemporaryFile temporary;
    ScopedInterruptHandler::RemovedOnFault removedOnFault;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// WAV written in order to standard output, or to a FIFO or a device: its header first, announcing
// no length, and the exact one at the end where the stream can seek back (standard output
// redirected to a file).
class StreamedOutput : public RenderOutput
{
public:
    // Standard output; fails where it is closed, a terminal or not open for writing.
    StreamedOutput (const OutputFormatChoice& choice, double sampleRate, int numChannels);

    // A FIFO (whose reader is waited for) or a device.
    StreamedOutput (const juce::File& target, const OutputFormatChoice& choice, double sampleRate, int numChannels);

    juce::AudioFormatWriter& getWriter() noexcept override { return *writer; }
    void commit (juce::int64 length) override;

private:
    void start (int descriptor, bool ownsDescriptor, const OutputFormatChoice& choice, double sampleRate, int numChannels);

    juce::String name;   // "standard output", or the path
    std::unique_ptr<WavFileWriter> writer;
};
