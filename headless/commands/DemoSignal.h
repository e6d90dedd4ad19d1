#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in demo signal: a few seconds of stereo audio with a dark part (a low chord swelling
// from quiet to loud) and a bright part (accented plucked notes rich in harmonics), so one render
// shows how the saturation treats level and tone.
namespace DemoSignal
{
    inline constexpr double sampleRate = 48000.0;

    juce::AudioBuffer<float> make();
}
