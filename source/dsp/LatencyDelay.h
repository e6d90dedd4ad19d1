#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Delays audio by a whole number of samples, so that bypassed audio arrives as late as processed
// audio does and switching bypass never moves a track in time. It records every processed block
// too, so the bypassed signal continues seamlessly from the last input.
class LatencyDelay
{
public:
    // Allocates room for delays of up to the given length, and sets the delay to none; call from
    // prepareToPlay only.
    void prepare (int numChannels, int longestDelayInSamples);

    // A new delay of up to the prepared length, starting from silence; allocates nothing.
    void setDelay (int delayInSamples) noexcept;

    // Records input without producing output.
    void push (const juce::AudioBuffer<float>& buffer) noexcept;

    // Replaces the buffer's samples by the ones recorded delayInSamples earlier.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    int getDelayInSamples() const noexcept { return delay; }

private:
    juce::AudioBuffer<float> line;
    int delay = 0;
    int writePosition = 0;
};
