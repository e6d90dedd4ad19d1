#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What happens to the rendered samples on their way into an integer file: triangular (TPDF) dither
// of plus or minus one step of the output's last bit where asked, and a count of the samples beyond
// full scale, which an integer format clips. Float output passes unchanged and never clips.
class OutputQuantiser
{
public:
    // `bits` of the output's integer samples, or 0 for float output.
    OutputQuantiser (int integerBits, bool dither);

    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    juce::int64 getClippedSamples() const noexcept { return clippedSamples; }

private:
    const int integerBits;
    const bool dither;
    const float step;

    // A fixed seed: the same render gives the same file, whatever else runs beside it.
    juce::Random noise { 0x5eed };
    juce::int64 clippedSamples = 0;
};
