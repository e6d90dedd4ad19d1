#pragma once

#include "StreamAudioReader.h"

#include <FLAC/stream_decoder.h>

#include <memory>
#include <vector>

// A FLAC file or stream, decoded frame by frame in order by libFLAC, without seeking. The length
// its stream information claims (when it gives one) bounds the samples; decoding stops at the first
// frame libFLAC reports as damaged (lost sync, a bad header, a checksum that does not match), and
// the frames before it stand.
class FlacStreamReader : public StreamAudioReader
{
public:
    // `startsWithId3`: the input starts with an ID3 tag, which libFLAC skips, as MP3 files also do.
    FlacStreamReader (std::unique_ptr<SequentialInput> source, const InputName& name, bool startsWithId3);

private:
    int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) override;

    void useStreamInfo (const FLAC__StreamMetadata_StreamInfo& info);
    FLAC__StreamDecoderWriteStatus useFrame (const FLAC__Frame& frame, const FLAC__int32* const* samples);

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte*, size_t*, void*);
    static FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void*);
    static FLAC__StreamDecoderWriteStatus writeFrame (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*);
    static void readMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*);
    static void reportError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*);

    // Deleted also when the constructor fails.
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder;
    bool streamInfoRead = false, finished = false;

    // The last decoded frame, left-justified in 32 bits as JUCE's FLAC reader stores samples.
    std::vector<std::vector<int>> frame;
    int frameStart = 0, frameEnd = 0;
};
