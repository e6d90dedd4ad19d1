#pragma once

#include <juce_audio_formats/juce_audio_formats.h>


// Writes WAV with the header strict readers expect: PCM with a plain 16-byte format chunk; float
// with the 18-byte one (tag 3, no extension) and a "fact" chunk, which sox, soundfile and scipy read
// without a warning. Samples are converted exactly as JUCE's own WAV writer converts them.
//
// On a stream that can seek back (a file) the sizes are written at the end, and a file past 4 GB
// becomes RF64 in place of its padding chunk. On one that cannot (a pipe) the header goes first
// and announces no length, which a stream cannot promise (it may be cut short, or stopped by a
// signal): it gives the data size that sox also writes for "not known", and readers read to the
// end of the stream.
class WavFileWriter : public juce::AudioFormatWriter
{
public:
    // Takes ownership of the stream. `bits`: 16 or 24 (PCM), 32 (float).
    WavFileWriter (juce::OutputStream* stream, double sampleRate, int numChannels, int bits, bool canSeekBack);
    ~WavFileWriter() override;

    bool write (const int** samples, int numSamples) override;

    // Writes the final header (where the stream can seek) and reports whether every write went through.
    bool finish();

private:
    void writeHeader (juce::uint64 dataBytes, bool isRF64);

    const bool canSeekBack;
    const juce::int64 headerStart;
    juce::uint64 dataBytesWritten = 0;
    juce::uint64 framesWritten = 0;
    bool failed = false, finished = false;
    juce::MemoryBlock packed;
};
