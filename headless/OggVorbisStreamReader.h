#pragma once

#include "StreamAudioReader.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// An Ogg Vorbis file or stream, decoded in order by libvorbisfile without seeking, so its length is
// not known before its end. A stream whose last page (the one marked as the end of the stream)
// never comes was cut short; a gap in the pages or a damaged packet stops the decoding, and what
// came before it stands.
class OggVorbisStreamReader : public StreamAudioReader
{
public:
    OggVorbisStreamReader (std::unique_ptr<SequentialInput> source, const InputName& name);
    ~OggVorbisStreamReader() override;

private:
    int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) override;

    void watchPages (const void* bytes, size_t size);
    static size_t readBytes (void* destination, size_t size, size_t count, void* reader);

    OggVorbis_File file {};
    bool opened = false;

    // The same bytes, split into pages only to see whether the last one ends the stream.
    ogg_sync_state pageWatch {};
    ogg_page page {};
    bool lastPageEndsStream = false;
};
