#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// The rendered samples on their way into the output. Float output passes as it is and never clips.
// Integer output is rounded to the nearest step of its last bit (ties to even), after triangular
// (TPDF) dither of plus or minus one step where asked, so that its error has no offset; samples
// beyond full scale are clipped and counted. The integers reach the writer left-justified in 32 bits, as JUCE's
// writers take them, so that a writer's own conversion only drops the bits below the step.
class OutputQuantiser
{
public:
    // `integerBits` of the output's samples, or 0 for float output.
    OutputQuantiser (int integerBits, bool dither, int numChannels, int maximumBlockSize);

    // Writes the samples from startSample on of every channel; false when the writer fails.
    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, juce::AudioFormatWriter& writer);

    juce::int64 getClippedSamples() const noexcept { return clippedSamples; }

private:
    int quantise (float sample);

    const int integerBits;
    const bool dither;
    const double stepsPerUnit;   // 2^(bits - 1): full scale in steps of the last bit
    const int largest;           // the largest integer sample, one step below full scale
    std::vector<std::vector<int>> integers;
    std::vector<const int*> channels;   // null-terminated, as the writers take them

    // A fixed seed: the same render gives the same file, whatever else runs beside it.
    juce::Random noise { 0x5eed };
    juce::int64 clippedSamples = 0;
};
