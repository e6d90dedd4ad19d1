/*
 * Decodes Ogg Vorbis to floats through libvorbisfile, which pulls its bytes from readBytes. Each
 * chunk is also passed to watchPages, which keeps note of whether the latest complete page was
 * marked as the end of a stream. When the decoder has no more samples, decode uses that note to
 * tell a whole stream from one cut short. The callback already runs during the opening in the
 * constructor, so the page watch must be initialised before it.
 */
#include "OggVorbisStreamReader.h"

#include <cerrno>
#include <cstring>

OggVorbisStreamReader::OggVorbisStreamReader (std::unique_ptr<SequentialInput> sourceToUse, const InputName& inputName)
    : StreamAudioReader (std::move (sourceToUse), "Ogg-Vorbis file", inputName)
{
    // No seek or tell callback: vorbisfile then reads the stream once, in order.
    ov_callbacks callbacks {};
    callbacks.read_func = readBytes;
    const auto result = ov_open_callbacks (this, &vorbis.file, nullptr, 0, callbacks);

    if (result == OV_ENOTVORBIS)
        name.fail (juce::String ("is an Ogg file without Vorbis audio (Opus, FLAC or Speex in Ogg are not supported); ")
                   + acceptedFormats);

    if (result != 0)
        name.fail ("has damaged Ogg Vorbis headers, or none; the file is damaged or cut short");

    // Taken from the first link; decode holds the later links of a chained stream to this format.
    const auto* info = ov_info (&vorbis.file, -1);
    numChannels = (unsigned int) juce::jmax (0, info->channels);
    sampleRate = (double) info->rate;
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

OggVorbisStreamReader::PageWatch::PageWatch() { ogg_sync_init (&sync); }
OggVorbisStreamReader::PageWatch::~PageWatch() { ogg_sync_clear (&sync); }

int OggVorbisStreamReader::decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples)
{
    float** decoded = nullptr;
    int link = 0;
    const auto count = ov_read_float (&vorbis.file, &decoded, numSamples, &link);

    // The decoder has read its input to the end by now, so the page flag describes the last
    // complete page.
    if (count == 0)
    {
        if (! lastPageEndsStream)
            markCutShort ("its last page, which ends an Ogg stream");

        return 0;
    }

    if (count < 0)
    {
        stopAtDamage (count == OV_HOLE ? "a gap in its pages, where one is missing or damaged" : "a damaged audio packet");
        return 0;
    }

    // A chained stream may change its format from one link to the next.
    const auto* info = ov_info (&vorbis.file, -1);

    if (info->channels != (int) numChannels || (double) info->rate != sampleRate)
    {
        stopAtDamage ("a chained stream of " + juce::String (info->channels) + " channels at " + juce::String (info->rate) + " Hz");
        return 0;
    }

    // The destination is typed as int but holds float bits, as usesFloatingPointData announces, so
    // the samples are copied without conversion. A null channel is one the caller does not want.
    for (int channel = 0; channel < numDestChannels; ++channel)
        if (destSamples[channel] != nullptr)
            std::memcpy (destSamples[channel] + startOffset, decoded[channel], (size_t) count * sizeof (float));

    return (int) count;
}

void OggVorbisStreamReader::watchPages (const void* bytes, size_t size)
{
    auto* buffer = ogg_sync_buffer (&pageWatch.sync, (long) size);
    std::memcpy (buffer, bytes, size);
    ogg_sync_wrote (&pageWatch.sync, (long) size);

    // A negative result means that bytes were skipped to find a page, so the loop goes on; only 0,
    // more bytes needed, ends it. Each page overwrites the flag, so the end of an earlier link in
    // a chain does not count once another page follows.
    for (int result; (result = ogg_sync_pageout (&pageWatch.sync, &pageWatch.page)) != 0;)
        if (result > 0)
            lastPageEndsStream = ogg_page_eos (&pageWatch.page) != 0;
}

size_t OggVorbisStreamReader::readBytes (void* destination, size_t size, size_t count, void* reader)
{
    auto& self = *static_cast<OggVorbisStreamReader*> (reader);
    // The cap of 1 MiB keeps the request within an int; a shorter read is allowed here.
    const auto got = (size_t) self.source.read (destination, (int) juce::jmin (size * count, (size_t) 1 << 20));

    // vorbisfile takes a short read with errno set for a failed one.
    errno = got == 0 && self.source.getReadError().isNotEmpty() ? EIO : 0;
    self.watchPages (destination, got);
    return got / juce::jmax ((size_t) 1, size);
}
