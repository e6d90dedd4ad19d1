#pragma once

#include "PcmStreamReader.h"

// A WAV (or RF64) file or stream, read in order: its chunks up to "data", then the samples. The data
// chunk's size bounds them; a stream that does not know its length (sox writes 0x7ffff000, others 0
// or 0xFFFFFFFF) runs to its end, or to a chunk of a kind that follows samples (LIST, id3 ...) seen
// to run to the end of the file. Frames are as long as the block align says. Fails with a file error
// naming what it found when the samples are in an encoding it does not decode, or do not fit their
// block align, or the format comes after the data or is missing.
class WavStreamReader : public PcmStreamReader
{
public:
    WavStreamReader (std::unique_ptr<SequentialInput> source, const InputName& name);

private:
    void readFormat (const Chunk& chunk);
    void readDataSizes (const Chunk& chunk);   // RF64's "ds64"
    void readDataStart (const Chunk& chunk, bool isRF64);
    void checkEncoding (int formatTag, int bits, int blockAlign);

    bool formatRead = false;
    std::optional<juce::uint64> rf64DataSize;
    std::optional<juce::int64> riffEnd;   // where the file's chunks end, if its header says
};
