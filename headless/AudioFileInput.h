#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens an audio file the renderer can process: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo, at
// any sample rate. Anything else fails with a message naming the file, the problem and what is accepted.
std::unique_ptr<juce::AudioFormatReader> openAudioFileInput (const juce::File& file, juce::AudioFormatManager& formats);
