/*
 * Drives libFLAC through callbacks to decode a FLAC stream once from start to end. The constructor
 * runs the decoder through the metadata, which fills in the audio format. After that, decode hands
 * out samples from one buffered frame and asks libFLAC for the next only when that frame is used
 * up. Callbacks run inside the libFLAC calls and report back through the reader's fields, so the
 * end of the stream and damage are seen after each call returns.
 */
#include "FlacStreamReader.h"

FlacStreamReader::FlacStreamReader (std::unique_ptr<SequentialInput> sourceToUse, const InputName& inputName,
                                    bool startsWithId3)
    : StreamAudioReader (std::move (sourceToUse), "FLAC file", inputName),
      decoder (FLAC__stream_decoder_new(), FLAC__stream_decoder_delete)
{
    // No seek, tell or length callbacks: libFLAC then reads the stream once, in order.
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, isAtEnd, writeFrame,
                                             readMetadata, reportError, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        name.fail ("could not be decoded: the FLAC decoder did not start");

    // The metadata callbacks run during this call. Its outcome is judged below by what they
    // recorded, not by its return value.
    FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());

    // clang-format off
    if (! streamInfoRead)
        name.fail (startsWithId3 ? juce::String ("starts with an ID3 tag but holds no FLAC stream after it (MP3 is not supported); ")
                                       + acceptedFormats
                                 : "has damaged FLAC stream information (STREAMINFO) or none; the file is damaged or cut short");
    // clang-format on

    // What a metadata block's damage stopped is not audio; it is a file that cannot be read.
    if (getDamage().isNotEmpty())
        name.fail ("has damaged FLAC metadata (" + getDamage() + "); the file is damaged or cut short");
}

// Called from the metadata callback. The channel count and bit depth set here are what useFrame
// holds every later frame to.
void FlacStreamReader::useStreamInfo (const FLAC__StreamMetadata_StreamInfo& info)
{
    streamInfoRead = true;
    numChannels = info.channels;
    sampleRate = info.sample_rate;
    bitsPerSample = info.bits_per_sample;

    // A length of 0 stands for "not known".
    if (info.total_samples > 0)
        setClaimedLength ((juce::int64) info.total_samples);
}

// Returns at most what is left of the current frame, so a call may yield fewer samples than asked
// for: with a frame of 4096 and requests of 1000, the fifth call returns 96. It returns 0 when
// nothing more can be decoded, or when 0 samples are asked for.
int FlacStreamReader::decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples)
{
    // A loop, because one libFLAC step can end without delivering a frame. Both positions start at
    // 0, so the first call decodes at once.
    while (frameStart == frameEnd && ! finished)
    {
        const auto decoded = FLAC__stream_decoder_process_single (decoder.get());
        const auto state = FLAC__stream_decoder_get_state (decoder.get());
        // The old value is kept because reportError may have set it during the step above. A frame
        // delivered in the same step is still handed out below.
        finished = finished || ! decoded || getDamage().isNotEmpty() || state == FLAC__STREAM_DECODER_END_OF_STREAM
            || state == FLAC__STREAM_DECODER_ABORTED;
    }

    const auto count = juce::jmin (numSamples, frameEnd - frameStart);

    if (count == 0)
        return 0;

    // A null destination means the caller does not want that channel.
    for (int channel = 0; channel < numDestChannels; ++channel)
        if (destSamples[channel] != nullptr)
            std::copy_n (frame[(size_t) channel].data() + frameStart, count, destSamples[channel] + startOffset);

    frameStart += count;
    return count;
}

FLAC__StreamDecoderWriteStatus FlacStreamReader::useFrame (const FLAC__Frame& header, const FLAC__int32* const* samples)
{
    if (getDamage().isNotEmpty())
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

    // The reader has one format for the whole stream, and the shift and buffers below depend on
    // it, so a frame that differs ends the decoding.
    if (header.header.channels != numChannels || header.header.bits_per_sample != bitsPerSample)
    {
        stopAtDamage ("a frame of " + juce::String (header.header.channels) + " channels and "
                      + juce::String (header.header.bits_per_sample) + " bits in a stream of "
                      + juce::String (numChannels) + " and " + juce::String (bitsPerSample));
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    const auto length = (int) header.header.blocksize;
    // Moves the sample's top bit to bit 31: 16-bit samples shift by 16, so 1 becomes 65536, and
    // 32-bit samples do not move. The shift below is done unsigned, as negative samples would make
    // a signed one unsafe to rely on.
    const auto shift = 32 - (int) bitsPerSample;
    frame.resize (numChannels);

    for (size_t channel = 0; channel < frame.size(); ++channel)
    {
        frame[channel].resize ((size_t) length);

        for (int i = 0; i < length; ++i)
            frame[channel][(size_t) i] = (int) ((juce::uint32) samples[channel][i] << shift);
    }

    // Replacing the frame loses nothing, since decode steps libFLAC only after the previous one
    // was handed out in full.
    frameStart = 0;
    frameEnd = length;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

//==============================================================================
FLAC__StreamDecoderReadStatus FlacStreamReader::readBytes (const FLAC__StreamDecoder*, FLAC__byte* buffer, size_t* bytes, void* reader)
{
    // libFLAC passes back the pointer given at initialisation, so the reader must stay at the same
    // address. The request is capped at 1 MiB, which keeps the cast to int in range.
    auto& self = *static_cast<FlacStreamReader*> (reader);
    *bytes = (size_t) self.source.read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 20));

    if (*bytes > 0)
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;

    // No bytes means either a normal end or a failed read; only the latter aborts the decoder.
    return self.source.getReadError().isEmpty() ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                                                : FLAC__STREAM_DECODER_READ_STATUS_ABORT;
}

FLAC__bool FlacStreamReader::isAtEnd (const FLAC__StreamDecoder*, void* reader)
{
    return static_cast<FlacStreamReader*> (reader)->source.isExhausted();
}

FLAC__StreamDecoderWriteStatus FlacStreamReader::writeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* header,
                                                             const FLAC__int32* const samples[], void* reader)
{
    return static_cast<FlacStreamReader*> (reader)->useFrame (*header, samples);
}

void FlacStreamReader::readMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* reader)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<FlacStreamReader*> (reader)->useStreamInfo (metadata->data.stream_info);
}

void FlacStreamReader::reportError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* reader)
{
    auto& self = *static_cast<FlacStreamReader*> (reader);

    // A frame that the end of the input cuts off looks like data that is not a frame.
    if (status != FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH && self.source.isExhausted())
    {
        self.markCutShort ("the end of its last frame");
        self.finished = true;
        return;
    }

    // Each case records damage, which decode and useFrame check to stop; a status not listed is
    // reported like damaged metadata.
    switch (status)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: self.stopAtDamage ("data that is not a FLAC frame"); break;
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: self.stopAtDamage ("a damaged frame header"); break;
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: self.stopAtDamage ("a frame whose checksum does not match"); break;
        case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: self.stopAtDamage ("a frame it cannot parse"); break;
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA:
        default: self.stopAtDamage ("a damaged metadata block"); break;
    }
}
