/*
 * Decodes Ogg Vorbis through libvorbisfile, which pulls its bytes from the source through
 * readBytes. The same bytes also go to a second Ogg parser, which keeps the start of the first
 * page and whether the latest page ends its stream. The first lets refuseHeaders explain why
 * vorbisfile rejected the headers; the second lets decode tell a complete ending from a cut one.
 * When decode returns 0, the base class stops asking, so the reason is noted before that.
 */
#include "OggVorbisStreamReader.h"

#include <cerrno>
#include <cstring>

namespace
{
    // What the first packet of an Ogg stream starts with, for the codecs people put in Ogg.
    struct OggCodec
    {
        const char* signature;
        size_t size;
        const char* name;
    };

    constexpr OggCodec vorbisCodec { "\x01vorbis", 7, "Vorbis" };

    // The FLAC signature is split into two literals because F is a hex digit and would otherwise
    // be taken into the \x7f escape.
    constexpr OggCodec otherCodecs[] {
        { "OpusHead", 8, "Opus" },
        { "\x7f"
          "FLAC",
          5, "FLAC" },
        { "Speex   ", 8, "Speex" },
        { "\x80theora", 7, "Theora video" },
    };

    bool startsWith (const juce::MemoryBlock& packet, const OggCodec& codec)
    {
        return packet.getSize() >= codec.size && std::memcmp (packet.getData(), codec.signature, codec.size) == 0;
    }

    juce::String describeLink (const vorbis_info& info)
    {
        return "a link of " + juce::String (info.channels) + (info.channels == 1 ? " channel" : " channels") + " at "
            + juce::String (info.rate) + " Hz (a chained Ogg stream)";
    }
}

OggVorbisStreamReader::OggVorbisStreamReader (std::unique_ptr<SequentialInput> sourceToUse, const InputName& inputName)
    : StreamAudioReader (std::move (sourceToUse), "Ogg-Vorbis file", inputName)
{
    // No seek or tell callback: vorbisfile then reads the stream once, in order.
    ov_callbacks callbacks {};
    callbacks.read_func = readBytes;

    // readBytes already runs inside this call, so pageWatch must be constructed before it;
    // refuseHeaders then finds whatever first page has arrived.
    if (ov_open_callbacks (this, &vorbis.file, nullptr, 0, callbacks) != 0)
        refuseHeaders();

    const auto* info = ov_info (&vorbis.file, -1);
    numChannels = (unsigned int) juce::jmax (0, info->channels);
    sampleRate = (double) info->rate;
    // decode puts floats into the int buffers, and these two fields keep the base class from
    // scaling them as integers.
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

void OggVorbisStreamReader::refuseHeaders() const
{
    const auto& packet = pageWatch.firstPacket;

    for (const auto& codec : otherCodecs)
        if (startsWith (packet, codec))
            name.fail ("is an Ogg file of " + juce::String (codec.name) + ", not Vorbis audio, which is not supported; "
                       + acceptedFormats);

    const auto isVorbis = startsWith (packet, vorbisCodec);

    // An empty packet means that not one whole page was found before the input ended.
    if (source.isExhausted() && (isVorbis || packet.isEmpty()))
        name.fail ("is cut short in its headers: it ends before its Ogg Vorbis audio begins");

    if (isVorbis)
        name.fail ("has damaged Ogg Vorbis headers; the file is damaged");

    name.fail (juce::String ("is an Ogg file without Vorbis audio; ") + acceptedFormats);
}

OggVorbisStreamReader::PageWatch::PageWatch() { ogg_sync_init (&sync); }
OggVorbisStreamReader::PageWatch::~PageWatch() { ogg_sync_clear (&sync); }

int OggVorbisStreamReader::decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples)
{
    float** decoded = nullptr;
    auto link = currentLink;
    auto count = ov_read_float (&vorbis.file, &decoded, numSamples, &link);

    // Where one link of a chained stream ends and the next begins, vorbisfile reports a hole once
    // and then reads on from the new link; a hole after which the same link goes on is a gap.
    if (count == OV_HOLE)
    {
        count = ov_read_float (&vorbis.file, &decoded, numSamples, &link);

        // With currentLink 0, a link of 0 after the hole means lost audio, and a link of 1 means
        // the next stream has begun. A count of 0 leaves link as it was, so a hole right before
        // the end is damage too.
        if (count >= 0 && link == currentLink)
        {
            stopAtDamage ("a gap in its pages, where one is missing or damaged");
            return 0;
        }
    }

    if (count == 0)
    {
        // vorbisfile has read to the end by now, so the flag is that of the last whole page.
        if (! lastPageEndsStream)
            markCutShort ("its last page, which ends an Ogg stream");

        return 0;
    }

    if (count < 0)
    {
        stopAtDamage (count == OV_HOLE ? "a gap in its pages, where one is missing or damaged" : "a damaged audio packet");
        return 0;
    }

    currentLink = link;
    const auto* info = ov_info (&vorbis.file, -1);

    // The samples just decoded belong to the new link; returning before the copy keeps them out of
    // the output.
    if (info->channels != (int) numChannels || (double) info->rate != sampleRate)
    {
        stopAtFormatChange (describeLink (*info));
        return 0;
    }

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

    for (int result; (result = ogg_sync_pageout (&pageWatch.sync, &pageWatch.page)) != 0;)
    {
        // A negative result reports bytes skipped in search of a page, and a page may still
        // follow; only 0 asks for more data.
        if (result < 0)
            continue;

        lastPageEndsStream = ogg_page_eos (&pageWatch.page) != 0;

        // The longest signature has 8 bytes, so 16 are enough. They are copied because the page
        // points into the sync buffer, which later calls reuse.
        if (! pageWatch.pageSeen)
            pageWatch.firstPacket.append (pageWatch.page.body, (size_t) juce::jmin (pageWatch.page.body_len, 16l));

        pageWatch.pageSeen = true;
    }
}

size_t OggVorbisStreamReader::readBytes (void* destination, size_t size, size_t count, void* reader)
{
    auto& self = *static_cast<OggVorbisStreamReader*> (reader);
    // The cap of 1048576 bytes keeps the count within an int; vorbisfile accepts fewer bytes than
    // it asked for.
    const auto got = (size_t) self.source.read (destination, (int) juce::jmin (size * count, (size_t) 1 << 20));

    // vorbisfile takes a short read with errno set for a failed one.
    errno = got == 0 && self.source.getReadError().isNotEmpty() ? EIO : 0;
    self.watchPages (destination, got);
    return got / juce::jmax ((size_t) 1, size);
}
