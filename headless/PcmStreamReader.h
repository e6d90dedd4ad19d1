#pragma once

#include "StreamAudioReader.h"

// What WAV and AIFF share: chunks of an id and a size, and then the samples as plain frames of
// integers or floats. PCM of fewer bits than its container (12 bits in 2 bytes) is decoded through
// the container, in which the format stores it left-justified.
class PcmStreamReader : public StreamAudioReader
{
public:
    using StreamAudioReader::StreamAudioReader;

protected:
    // The file's own header: "RIFF" or "FORM", its size, then the form type ("WAVE", "AIFF" ...).
    static constexpr int fileHeaderBytes = 12;

    // The widest integer sample, in a container of 4 bytes.
    static constexpr int largestPcmBits = 32;

    struct SampleLayout
    {
        int containerBytes = 0;   // 1 to 4
        bool isFloat = false;     // 32-bit float
        bool bigEndian = false;
        bool unsignedBytes = false;   // WAV's 8-bit samples; AIFF's are signed
    };

    struct Chunk
    {
        char id[4];
        juce::uint32 size = 0;

        bool is (const char* name) const noexcept;
        juce::String describeId() const;   // "fmt ", or its bytes in hex when they are not text
    };

    // The next chunk's header, or nothing at the end of the input.
    std::optional<Chunk> readChunkHeader (bool bigEndian);

    // Skips the rest of a chunk, `alreadyRead` bytes of whose body have been read, and its padding;
    // fails when the input ends inside it.
    void skipRestOf (const Chunk& chunk, juce::int64 alreadyRead, const juce::String& lookingFor);

    void setLayout (const SampleLayout& layout, int numChannels);
    int getBytesPerFrame() const noexcept { return bytesPerFrame; }

private:
    int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) override;

    template <typename Endianness>
    void convert (int* const* destSamples, int numDestChannels, int startOffset, int numFrames) const;

    SampleLayout layout;
    int bytesPerFrame = 0;
    juce::HeapBlock<char> frameBuffer;
};
