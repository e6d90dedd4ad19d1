/*
 * Synthesises the demo signal by adding sines: a swelling dark chord, then bright plucked notes.
 * Each part lasts 3 s, or 144000 samples at 48 kHz, and is computed from a time that starts at 0.
 * Both parts are written in one pass per channel, the right one slightly detuned, and the whole
 * buffer is scaled to one peak at the end.
 */
#include "DemoSignal.h"

#include <cmath>

namespace DemoSignal
{
    namespace
    {
        constexpr double partSeconds = 3.0;
        constexpr double edgeFadeSeconds = 0.01;
        constexpr double peakAfterNormalising = 0.89;   // -1 dBFS
        constexpr double highestPartial = 12000.0;
        constexpr double stereoDetune = 1.003;   // the right channel's pitch, a slow beat between sides

        constexpr double darkChord[] { 55.0, 110.0, 164.81 };
        constexpr double darkStartDb = -30.0, darkEndDb = -3.0;
        constexpr int darkPartials = 4;

        constexpr double brightNotes[] { 440.0, 554.37, 659.26, 880.0 };
        constexpr double notesPerSecond = 8.0;
        constexpr double pluckDecaySeconds = 0.08;
        constexpr double accentDb = -2.0, softDb = -14.0;
        constexpr int notesPerAccent = 4;

        double fadeAtEdges (double t)
        {
            // Ramps over 10 ms at both ends of a part, so the start, the join and the end don't
            // click: 5 ms in, the gain is 0.5.
            return juce::jlimit (0.0, 1.0, std::min (t, partSeconds - t) / edgeFadeSeconds);
        }

        // Few, quickly falling partials: little energy above a few hundred hertz.
        double darkSample (double t, double detune)
        {
            // The level rises evenly in decibels, not in gain: halfway through it is -16.5 dB.
            const auto level = juce::Decibels::decibelsToGain (darkStartDb + (darkEndDb - darkStartDb) * t / partSeconds);
            double sum = 0.0;

            for (auto frequency : darkChord)
                for (int k = 1; k <= darkPartials; ++k)
                    sum += std::sin (juce::MathConstants<double>::twoPi * frequency * detune * k * t) / (k * k);

            return level * sum / (double) std::size (darkChord);
        }

        // Sawtooth plucks (every partial up to the highest, falling as 1/k) with loud and soft notes.
        double brightSample (double t, double detune)
        {
            // At t = 0.3 s, 0.3 * 8 = 2.4 gives note 2, which began at 0.25 s, so sinceOnset is
            // 0.05 s.
            const auto noteIndex = (int) (t * notesPerSecond);
            const auto sinceOnset = t - noteIndex / notesPerSecond;
            const auto frequency = brightNotes[(size_t) noteIndex % std::size (brightNotes)] * detune;
            // Four notes per accent match the four pitches, so the accent falls on the 440 Hz note
            // each time.
            const auto level = juce::Decibels::decibelsToGain (noteIndex % notesPerAccent == 0 ? accentDb : softDb);
            double sum = 0.0;

            // A 440 Hz note gets 27 partials (11880 Hz). The limit stays well under half the
            // sample rate, so nothing aliases.
            for (int k = 1; k * frequency < highestPartial; ++k)
                sum += std::sin (juce::MathConstants<double>::twoPi * frequency * k * sinceOnset) / k;

            return level * std::exp (-sinceOnset / pluckDecaySeconds) * sum * 0.5;
        }
    }

    juce::AudioBuffer<float> make()
    {
        const auto partLength = (int) (partSeconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, 2 * partLength);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto detune = channel == 0 ? 1.0 : stereoDetune;
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < partLength; ++i)
            {
                const auto t = i / sampleRate;
                samples[i] = (float) (fadeAtEdges (t) * darkSample (t, detune));
                samples[partLength + i] = (float) (fadeAtEdges (t) * brightSample (t, detune));
            }
        }

        // One gain from the peak of both channels keeps the balance between the sides and between
        // the parts.
        buffer.applyGain ((float) peakAfterNormalising / buffer.getMagnitude (0, buffer.getNumSamples()));
        return buffer;
    }
}
