#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reads a WAV stream strictly in order, as it comes through a pipe: the header once, then the
// samples, converted exactly as JUCE's own WAV reader converts them from a file. A stream's header
// may not know its length (sox writes 0x7ffff000, others 0 or 0xFFFFFFFF): then the samples run to
// the end of the stream. Only sequential reads are possible.
class WavStreamReader : public juce::AudioFormatReader
{
public:
    // Takes ownership of the stream. Fails with a file error naming `name` when the stream is not a
    // WAV stream of PCM or float samples.
    WavStreamReader (juce::InputStream* stream, const juce::String& name);

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // False when the header gave no length; lengthInSamples is then a bound no stream reaches.
    bool isLengthKnown() const noexcept { return lengthKnown; }

    // The samples read so far that came from the stream (not padding past its end).
    juce::int64 getSamplesDelivered() const noexcept { return samplesDelivered; }
    bool reachedEnd() const noexcept { return endReached; }

private:
    void readHeader (const juce::String& name);
    int readFormat (const juce::String& name, juce::uint32 chunkSize);   // returns the bytes it read

    int bytesPerFrame = 0;
    bool lengthKnown = false;
    bool endReached = false;
    juce::int64 samplesDelivered = 0;
    juce::HeapBlock<char> frameBuffer;
};
