// What one process call of the VST3 costs, for valgrind to count (scripts/bench --per-call):
//   velorina-vst3-call-cost BUNDLE BLOCK_LENGTH CALLS [CHOICE]
// loads the built bundle with the tests' VST3 host, stereo at 48 kHz and set up for blocks of up to
// 4096 frames, sets saturation 5, intensity 80 and the oversampling choice CHOICE (1 to 4, default
// 1) in the first call, and makes CALLS process calls of BLOCK_LENGTH frames of noise through
// measuredCall, which callgrind's --toggle-collect names. JUCE's wrapper's share is what a call
// costs beyond the processor's processBlock within it.
#include "CallCostArguments.h"
#include "QuietVst3Instance.h"
#include "Vst3Automation.h"
#include "state/ParameterIDs.h"
#include "support/ExpectedParameters.h"
#include "vst3check/ParameterChanges.h"

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
    using namespace Steinberg;

    constexpr double sampleRate = 48000.0;
    constexpr long preparedBlockSize = 4096;
    constexpr int numChannels = 2;

    [[gnu::noinline]] void measuredCall (Vst::IAudioProcessor& processor, Vst::ProcessData& data)
    {
        processor.process (data);
    }


    // The first call's changes: the settings, at the block's first sample, normalised over the
    // parameters' linear ranges.
    bool setSettings (Vst::IEditController& controller, vst3check::ParameterChanges& changes, long choice)
    {
        const std::pair<const char*, double> settings[] { { ParameterIDs::saturation, 5.0 },
                                                          { ParameterIDs::intensity, 80.0 },
                                                          { ParameterIDs::oversampling, static_cast<double> (choice) } };

        for (auto& [id, plain] : settings)
        {
            const auto* expected = findExpectedParameter (id);
            const auto parameter = Vst3Automation::findTitled (controller, expected->name);

            if (! parameter.has_value())
                return false;

            changes.set (*parameter, (plain - expected->minimum) / (expected->maximum - expected->minimum));
        }

        return true;
    }

    void run (vst3check::PluginInstance& instance, vst3check::ParameterChanges& firstChanges, long blockLength, long calls)
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, static_cast<int32> (preparedBlockSize), sampleRate };
        instance.processor().setupProcessing (setup);

        // A bus the host has not activated carries no audio in JUCE's wrapper.
        for (auto direction : { Vst::kInput, Vst::kOutput })
            instance.component().activateBus (Vst::kAudio, direction, 0, true);

        instance.component().setActive (true);
        instance.processor().setProcessing (true);

        std::vector<std::vector<float>> input (numChannels, std::vector<float> (static_cast<size_t> (blockLength))), output (input);
        float* inputs[] { input[0].data(), input[1].data() };
        float* outputs[] { output[0].data(), output[1].data() };

        Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = outputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputs;
        outputBus.channelBuffers32 = outputs;

        Vst::ProcessContext context {};
        context.sampleRate = sampleRate;
        context.state = Vst::ProcessContext::kPlaying;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = static_cast<int32> (blockLength);
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.processContext = &context;
        data.inputParameterChanges = &firstChanges;

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.125f, 0.125f);

        for (long call = 0; call < calls; ++call)
        {
            for (auto& channel : input)
                for (auto& sample : channel)
                    sample = noise (random);

            measuredCall (instance.processor(), data);
            data.inputParameterChanges = nullptr;
            context.projectTimeSamples += blockLength;
        }

        instance.processor().setProcessing (false);
        instance.component().setActive (false);
    }
}

int main (int argc, char** argv)
{
    long blockLength = 0, calls = 0, choice = 1;

    if ((argc != 4 && argc != 5) || ! CallCostArguments::readNumber (argv[2], 1, preparedBlockSize, blockLength) || ! CallCostArguments::readNumber (argv[3], 1, 100000000, calls)
        || (argc == 5 && ! CallCostArguments::readNumber (argv[4], 1, 4, choice)))
    {
        std::cerr << "usage: velorina-vst3-call-cost BUNDLE BLOCK_LENGTH CALLS [CHOICE]: the .vst3 bundle, a block length of 1 to "
                  << preparedBlockSize << " frames, a number of calls from 1, and an oversampling choice of 1 to 4\n";
        return 2;
    }

    auto changes = owned (new vst3check::ParameterChanges());

    return QuietVst3Instance::run (
        argv[1], "velorina-vst3-call-cost", "the plug-in did not set up, or lacks a parameter it sets",
        [&] (vst3check::PluginInstance& instance) { return setSettings (instance.controller(), *changes, choice); },
        [&] (vst3check::PluginInstance& instance) {
            run (instance, *changes, blockLength, calls);
            return 0;
        });
}
