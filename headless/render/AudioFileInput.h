#pragma once

#include "OfflineRenderer.h"

#include <memory>
#include <optional>

// An input opened for rendering: what it holds, and its samples from the start.
struct AudioInput
{
    std::unique_ptr<SampleSource> samples;
    int numChannels = 0;
    double sampleRate = 0.0;
    std::optional<juce::int64> lengthInSamples;   // what its header claims; nothing when it gives no length
    int bitsPerSample = 0;                        // of its samples as stored
    bool isFloat = false;
    juce::String name;   // for the summary
};

// Opens IN: a path (a regular file, a FIFO, a process substitution) or standard input ("-"). Each
// is read once, in order, by the same decoders, so the same bytes give the same render, the same
// warnings and the same errors on every path. Accepted: WAV, AIFF, FLAC and Ogg Vorbis, told apart
// by their first bytes, mono or stereo, at 1000 to 768000 Hz; anything else fails with a file error
// naming the input, what it holds and what is accepted (with a sox command that converts it where
// one exists). The samples run to what the decoder delivers, whatever a header claims.
AudioInput openAudioInput (const juce::File& file);
AudioInput openStandardInput();
