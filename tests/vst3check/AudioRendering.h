#pragma once

#include "CheckReport.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <string>
#include <vector>

namespace vst3check
{
    // Audio as the check hands it over: one vector of samples per channel.
    using Signal = std::vector<std::vector<float>>;

    Signal makeSilence (int channels, int length);

    // A sine per channel, each channel at its own frequency and phase so that a swap would show.
    Signal makeSine (int channels, int length, double sampleRate, double frequency, float amplitude);

    struct Rendering
    {
        Signal output;
        bool everyCallSucceeded = true;
    };

    // Runs the input through process calls whose lengths cycle through blockSizes (a 0 is a call
    // without samples); the changes, if any, go with the first call.
    Rendering render (Steinberg::Vst::IAudioProcessor& processor, const Signal& input, const std::vector<int>& blockSizes,
                      double sampleRate, Steinberg::Vst::IParameterChanges* firstCallChanges = nullptr);

    // A process call that carries no audio at all, which hosts use to hand over parameter changes.
    Steinberg::tresult flushParameters (Steinberg::Vst::IAudioProcessor& processor, Steinberg::Vst::IParameterChanges* changes);

    bool isFinite (const Signal& signal);
    float peakOf (const Signal& signal);

    // The gain that best maps the input onto the output, in the least-squares sense.
    double fittedGain (const Signal& output, const Signal& input);

    // The largest difference between output and gain times the input delayed by delay samples.
    double worstDeviation (const Signal& output, const Signal& input, double gain, int delay);

    // Setup, activation and the processing state around a run of process calls, each step checked.
    class ProcessingSession
    {
    public:
        ProcessingSession (Steinberg::Vst::IComponent& component, Steinberg::Vst::IAudioProcessor& processor,
                           double sampleRate, int maximumBlockSize, CheckReport& report, const std::string& what);
        ~ProcessingSession();

        ProcessingSession (const ProcessingSession&) = delete;
        ProcessingSession& operator= (const ProcessingSession&) = delete;

        bool isRunning() const noexcept { return running; }

        // Ends processing and deactivates, checking both answers.
        void stop();

    private:
        Steinberg::Vst::IComponent& component;
        Steinberg::Vst::IAudioProcessor& processor;
        CheckReport& report;
        std::string what;
        bool active = false, running = false;
    };
}
