#pragma once

#include "vst3check/CheckReport.h"

#include <functional>
#include <string>
#include <vector>

// The lifecycle host's table: each row a sequence of calls that some host makes, run on real
// instances of the built bundles, with the checks of what must hold after it.
namespace lifecycle
{
    struct Paths
    {
        std::string lv2Bundle, vst3Bundle, goldenStates;
    };

    struct Sequence
    {
        std::string format, name;
        std::function<void (const Paths&, vst3check::CheckReport&)> run;
    };

    std::vector<Sequence> lv2Sequences();
    std::vector<Sequence> lv2ThreadedSequences();
    std::vector<Sequence> vst3Sequences();

    // Audio as both hosts hand it over: one vector of samples per channel.
    using Signal = std::vector<std::vector<float>>;

    // A chord of sines over a little noise, quiet in its first half and driving the saturation hard
    // in its second, different on each channel.
    Signal makeTestSignal (double sampleRate, int length, int numChannels = 2);
    Signal makeSilence (int length, int numChannels = 2);

    // Checks that two renders agree sample for sample; the detail says where they first differ.
    bool checkSameSamples (vst3check::CheckReport& report, const Signal& rendered, const Signal& expected, const std::string& what);

    float peakOf (const Signal& signal, size_t fromSample = 0, size_t toSample = SIZE_MAX);
}
