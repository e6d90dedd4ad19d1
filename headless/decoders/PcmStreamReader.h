#pragma once

#include "StreamAudioReader.h"

#include <bitset>
#include <vector>

// What WAV and AIFF share: chunks of an id and a size, and then the samples as plain frames of
// integers or floats. PCM of fewer bits than its container (12 bits in 2 bytes) is decoded through
// the container, in which the format stores it left-justified; frames may be padded beyond their
// samples. Where the header does not give the samples' size (a stream's), they run to the end of
// the input, or to the first chunk of a known kind that is seen to follow them.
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
        int bits = 0;             // as the header gives them
        int containerBytes = 0;   // 1 to 4, or 8 for 64-bit float
        int frameBytes = 0;       // every channel's container, and any padding after them
        bool isFloat = false;     // 32 or 64-bit float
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
    int getBytesPerFrame() const noexcept { return layout.frameBytes; }

    // For samples of no given size: the ids of the chunks that may follow them (4 characters
    // each), where the file's outermost chunk ends if its header says, and the byte order of the
    // chunks' sizes. A chunk of such an id ends the samples where it is seen to run to that end or
    // to the end of the input, alone or followed by more of its kind; anything else is samples.
    void endSamplesAtChunks (const char* const* chunkIds, size_t numIds, std::optional<juce::int64> formEnd,
                             bool bigEndianSizes);

private:
    int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) override;

    template <typename Endianness>
    void convert (int* const* destSamples, int numDestChannels, int startOffset, int numFrames) const;
    void convertDoubles (int* const* destSamples, int numDestChannels, int startOffset, int numFrames) const;
    void packFrames (int numFrames);

    int bytesBeforeChunks (int numBytes);
    bool isChunkId (const char* bytes) const noexcept;
    bool chunksRunToTheEnd (juce::int64 position);

    SampleLayout layout;
    juce::HeapBlock<char> frameBuffer;

    std::vector<juce::uint32> chunkIds;
    std::bitset<1 << 16> chunkIdStarts;   // the ids' first two characters, for a quick look at every frame
    std::optional<juce::int64> chunksEnd;
    bool chunkSizesBigEndian = false, samplesEnded = false;
    juce::HeapBlock<char> lookahead;
};
