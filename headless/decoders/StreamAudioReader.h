#pragma once

#include "InputName.h"
#include "SequentialInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

// A decoder that reads its input once, in order, and hands out the samples it decodes, converted
// to float as JUCE's own readers convert them. The length is what it decodes: a header's length is
// only a claim, which bounds the reading (a WAV's data size) and tells a stream cut short from a
// whole one. Decoding stops at the first damage the decoder finds; what came before it stands.
class StreamAudioReader : public juce::AudioFormatReader
{
public:
    StreamAudioReader (std::unique_ptr<SequentialInput> source, const juce::String& formatName, const InputName& name);

    // The number of samples (frames) the header claims, when it gives one.
    std::optional<juce::int64> getClaimedLength() const noexcept { return claimedLength; }

    // Fills the start of every channel of `buffer` with up to numSamples of the next samples and
    // returns how many it filled: fewer than asked only at the end. Fails with a file error when
    // the input cannot be read on (an I/O error), and with the signal's code when a signal that
    // asks to stop ended the reading.
    int readNext (juce::AudioBuffer<float>& buffer, int numSamples);

    juce::int64 getSamplesDelivered() const noexcept { return samplesDelivered; }

    enum class Ending
    {
        whole,          // where the header or the format says the audio ends
        cutShort,       // before that: the input stopped early
        damaged,        // at data the decoder cannot read past
        formatChanges   // where the stream goes on in another format, which one render cannot keep
    };

    // How the input ended, once readNext has returned short; for damage, what the decoder found;
    // for a change of format, what the stream changes to; for an input cut short, what did not
    // come ("the 48000 samples its header claims").
    Ending getEnding() const noexcept;
    const juce::String& getDamage() const noexcept { return damage; }
    const juce::String& getFormatChange() const noexcept { return formatChange; }
    juce::String describeMissingEnd() const;

    const InputName& getName() const noexcept { return name; }

    // Fails unless the input is mono or stereo: what the renderer accepts, and what its reading
    // of a format's frames may rely on.
    void checkChannelCount() const;

    // The formats there are decoders for, as a refusal of anything else lists them.
    static constexpr const char* acceptedFormats = "accepted: WAV, AIFF, FLAC and Ogg Vorbis";

protected:
    // Decodes up to numSamples more samples into the channels (int, or float where
    // usesFloatingPointData) from startOffset on; returns how many, 0 at the end or at damage.
    virtual int decode (int* const* destSamples, int numDestChannels, int startOffset, int numSamples) = 0;

    void setClaimedLength (std::optional<juce::int64> length) noexcept { claimedLength = length; }

    // Where the samples end whatever the header claims, e.g. at the end of the chunk that holds
    // them: an input that holds fewer than it claims stops there and is reported as cut short.
    void setAvailableLength (juce::int64 length) noexcept { availableLength = length; }

    // The decoder cannot go on: `what` it found, e.g. "a frame whose checksum does not match".
    void stopAtDamage (const juce::String& what);

    // The stream goes on in another format, `what`: e.g. "a link of 1 channel at 44100 Hz".
    void stopAtFormatChange (const juce::String& what);

    // The decoder knows that its input stopped early although it claimed no length: `missingEnd`
    // is what did not come, e.g. "its last page, which ends an Ogg stream".
    void markCutShort (const juce::String& missingEnd) { missingEndWithoutClaim = missingEnd; }

    SequentialInput& source;
    const InputName name;

private:
    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) final;

    std::optional<juce::int64> limit() const noexcept;

    std::optional<juce::int64> claimedLength, availableLength;
    juce::int64 samplesDelivered = 0;
    bool endReached = false;
    juce::String damage, formatChange, missingEndWithoutClaim;
};
