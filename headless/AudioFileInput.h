#pragma once

#include "OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

// An input opened for rendering: what it holds, and its samples from the start.
struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<SampleSource> samples;
    int numChannels = 0;
    double sampleRate = 0.0;
    std::optional<juce::int64> lengthInSamples;   // nothing for a stream whose header gives none
    juce::String name;                            // for the summary
};

// Opens an audio file the renderer can process: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo, at
// 1000 to 768000 Hz. Anything else fails with a message naming the file, the problem and what is
// accepted. The length is limited to what the file holds (see lengthHeldByFile).
AudioInput openAudioFileInput (const juce::File& file, juce::AudioFormatManager& formats);

// Standard input as a WAV stream ("-" as IN), read without seeking, with the same checks.
AudioInput openStandardInput();

// The samples an uncompressed (WAV or AIFF) file can hold at most, given its size, or the length its
// header claims when that is less; for compressed formats the claimed length.
juce::int64 lengthHeldByFile (const juce::AudioFormatReader& reader, const juce::File& file);
