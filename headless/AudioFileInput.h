#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens an audio file the renderer can process: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo, at
// 1000 to 768000 Hz. Anything else fails with a message naming the file, the problem and what is
// accepted. The reader's length is limited to what the file holds (see lengthHeldByFile).
std::unique_ptr<juce::AudioFormatReader> openAudioFileInput (const juce::File& file, juce::AudioFormatManager& formats);

// The samples an uncompressed (WAV or AIFF) file can hold at most, given its size, or the length its
// header claims when that is less; for compressed formats the claimed length.
juce::int64 lengthHeldByFile (const juce::AudioFormatReader& reader, const juce::File& file);
