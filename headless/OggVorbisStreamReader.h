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

private:
    int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) override;

    void watchPages (const void* bytes, size_t size);
    static size_t readBytes (void* destination, size_t size, size_t count, void* reader);

    // Both are cleared also when the constructor fails (clearing a file that failed to open is safe).
    struct VorbisFile
    {
        ~VorbisFile() { ov_clear (&file); }
        OggVorbis_File file {};
    };

    // The same bytes, split into pages only to see whether the last one ends the stream.
    struct PageWatch
    {
        PageWatch();
        ~PageWatch();
        ogg_sync_state sync {};
        ogg_page page {};
    };

    PageWatch pageWatch;
    VorbisFile vorbis;
    bool lastPageEndsStream = false;
};
