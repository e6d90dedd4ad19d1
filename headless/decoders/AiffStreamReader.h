#pragma once

#include "PcmStreamReader.h"

// An AIFF or AIFF-C file or stream, read in order: its chunks up to the sound data ("SSND"), which
// must come after the format ("COMM"), then the samples. The sound data's size and the format's
// frame count bound them, and sound data shorter than the frame count is an input cut short; a
// stream that does not know its length (sox writes 0x7f000008 as the sound data's size) runs to its
// end, or to a chunk of a kind that follows sound data (COMT, MARK, ID3 ...) seen to run to the end
// of the file. Fails with a file error naming what it found when there is no sound data, or it
// comes first, or the samples are in an encoding it does not decode.
class AiffStreamReader : public PcmStreamReader
{
public:
    AiffStreamReader (std::unique_ptr<SequentialInput> source, const InputName& name);

private:
    void readFormat (const Chunk& chunk, bool isAiffC);
    void readSoundDataStart (const Chunk& chunk);

    bool formatRead = false;
    juce::uint32 formatFrames = 0;
    std::optional<juce::int64> formEnd;   // where the file's chunks end, if its header says
};
