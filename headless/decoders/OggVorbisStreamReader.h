#pragma once

#include "StreamAudioReader.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// An Ogg Vorbis file or stream, decoded in order by libvorbisfile without seeking, so its length is
// not known before its end. The links of a chained stream (as `cat a.ogg b.ogg` makes) follow one
// another while they keep the first one's channels and rate; a link in another format ends the
// samples there. A stream whose last page (the one marked as the end of the stream) never comes
// was cut short; a gap in the pages or a damaged packet stops the decoding, and what came before
// it stands. Refused: an Ogg stream of another codec (named), and one cut short in its headers.
class OggVorbisStreamReader : public StreamAudioReader
{
public:
    OggVorbisStreamReader (std::unique_ptr<SequentialInput> source, const InputName& name);

private:
    int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) override;

    // Why vorbisfile could not read the headers: another codec, headers cut short or damaged.
    [[noreturn]] void refuseHeaders() const;

    void watchPages (const void* bytes, size_t size);
    static size_t readBytes (void* destination, size_t size, size_t count, void* reader);

    // Both are cleared also when the constructor fails (clearing a file that failed to open is safe).
    struct VorbisFile
    {
        ~VorbisFile() { ov_clear (&file); }
        OggVorbis_File file {};
    };

    // The same bytes, split into pages only to see whether the last one ends the stream, and
    // which codec the first one names.
    struct PageWatch
    {
        PageWatch();
        ~PageWatch();
        ogg_sync_state sync {};
        ogg_page page {};
        bool pageSeen = false;
        juce::MemoryBlock firstPacket;   // the start of the first page's body
    };

    PageWatch pageWatch;
    VorbisFile vorbis;
    bool lastPageEndsStream = false;
    int currentLink = 0;
};
