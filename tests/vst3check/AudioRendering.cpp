/*
 * Makes test signals, sends them through a VST3 processor in blocks of chosen sizes, and measures
 * what comes back. The render loop moves one position through input and output, pointing both
 * buses at it before each process call, and the measuring functions work on the whole signals
 * afterwards. A ProcessingSession brackets such calls: it sets up, activates and starts the
 * processor, and undoes the last two in reverse order when stopped or destroyed.
 */
#include "AudioRendering.h"

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <cmath>

namespace vst3check
{
    using namespace Steinberg;

    namespace
    {
        constexpr double twoPi = 6.283185307179586476925286766559;

        // Apart by a ratio that no block size or rate here divides evenly.
        constexpr double frequencyRatioPerChannel = 1.37;

        // Points the bus at the channels' samples from position start on.
        void pointAt (Vst::AudioBusBuffers& bus, std::vector<float*>& pointers, Signal& signal, size_t start)
        {
            pointers.clear();

            for (auto& channel : signal)
                pointers.push_back (channel.data() + start);

            bus.numChannels = static_cast<int32> (signal.size());
            // No channel is flagged silent, so the processor has to read the samples. This is
            // reset for every call because a processor may set flags on its output bus.
            bus.silenceFlags = 0;
            // The bus only borrows this array, so the vector must outlive the process call and
            // must not change before it.
            bus.channelBuffers32 = pointers.data();
        }
    }

    Signal makeSilence (int channels, int length)
    {
        return Signal (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length), 0.0f));
    }

    Signal makeSine (int channels, int length, double sampleRate, double frequency, float amplitude)
    {
        auto signal = makeSilence (channels, length);

        for (size_t channel = 0; channel < signal.size(); ++channel)
        {
            // With a base of 1000 Hz, channel 0 runs at 1000 Hz and channel 1 at 1370 Hz, one
            // radian ahead in phase.
            const auto channelFrequency = frequency * std::pow (frequencyRatioPerChannel, static_cast<double> (channel));

            // clang-format off
            for (size_t i = 0; i < signal[channel].size(); ++i)
                signal[channel][i] = amplitude * static_cast<float> (std::sin (twoPi * channelFrequency * static_cast<double> (i) / sampleRate
                                                                               + static_cast<double> (channel)));
            // clang-format on
        }

        return signal;
    }

    Rendering render (Vst::IAudioProcessor& processor, const Signal& input, const std::vector<int>& blockSizes,
                      double sampleRate, Vst::IParameterChanges* firstCallChanges)
    {
        Rendering result;

        // The interface hands even the input over through writable pointers.
        auto inputCopy = input;
        // The first channel sets the length for all of them, so the input channels must be equally
        // long.
        result.output = makeSilence (static_cast<int> (input.size()), input.empty() ? 0 : static_cast<int> (input[0].size()));
        const auto length = input.empty() ? size_t { 0 } : input[0].size();

        Vst::ProcessContext context {};
        context.sampleRate = sampleRate;
        context.state = Vst::ProcessContext::kPlaying;

        Vst::AudioBusBuffers inputBus, outputBus;
        std::vector<float*> inputPointers, outputPointers;
        size_t position = 0, call = 0;

        // Without one positive size the position would never advance and the loop would not end.
        // An empty list also gives false here, which keeps the modulo below from dividing by zero.
        const auto anyBlockAdvances = std::any_of (blockSizes.begin(), blockSizes.end(), [] (int size) { return size > 0; });

        while (anyBlockAdvances && position < length)
        {
            // The last call is cut to what is left: 700 samples with sizes 512, 0 and 100 give
            // calls of 512, 0, 100 and 88.
            const auto wanted = static_cast<size_t> (std::max (0, blockSizes[call % blockSizes.size()]));
            const auto count = std::min (wanted, length - position);

            pointAt (inputBus, inputPointers, inputCopy, position);
            pointAt (outputBus, outputPointers, result.output, position);
            context.projectTimeSamples = static_cast<Vst::TSamples> (position);

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = static_cast<int32> (count);
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
            data.inputParameterChanges = call == 0 ? firstCallChanges : nullptr;
            data.processContext = &context;

            result.everyCallSucceeded = processor.process (data) == kResultOk && result.everyCallSucceeded;
            position += count;
            ++call;
        }

        return result;
    }

    tresult flushParameters (Vst::IAudioProcessor& processor, Vst::IParameterChanges* changes)
    {
        // The constructor leaves the sample and bus counts at zero and the buffers null, so only
        // the changes are filled in.
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.inputParameterChanges = changes;
        return processor.process (data);
    }

    bool isFinite (const Signal& signal)
    {
        for (auto& channel : signal)
            for (auto sample : channel)
                if (! std::isfinite (sample))
                    return false;

        return true;
    }

    // A NaN never raises the peak, because std::max keeps its first argument when the comparison
    // is false; isFinite is the function that detects one.
    float peakOf (const Signal& signal)
    {
        float peak = 0.0f;

        for (auto& channel : signal)
            for (auto sample : channel)
                peak = std::max (peak, std::abs (sample));

        return peak;
    }

    // Divides the summed products of output and input by the input's energy: input 1, -0.5 and
    // output 0.5, -0.25 give 0.625 / 1.25 = 0.5. Samples are paired by index without any delay,
    // and the input must be at least as large as the output. A silent input gives 0 instead of a
    // division by zero.
    double fittedGain (const Signal& output, const Signal& input)
    {
        double product = 0.0, energy = 0.0;

        for (size_t channel = 0; channel < output.size(); ++channel)
            for (size_t i = 0; i < output[channel].size(); ++i)
            {
                product += static_cast<double> (output[channel][i]) * input[channel][i];
                energy += static_cast<double> (input[channel][i]) * input[channel][i];
            }

        return energy > 0.0 ? product / energy : 0.0;
    }

    double worstDeviation (const Signal& output, const Signal& input, double gain, int delay)
    {
        double worst = 0.0;

        for (size_t channel = 0; channel < output.size(); ++channel)
            for (size_t i = 0; i < output[channel].size(); ++i)
            {
                // Signed, so that positions before the delay turn negative and expect silence:
                // with a delay of 3, sample 2 maps to -1 and sample 3 to the first input sample.
                const auto source = static_cast<long> (i) - delay;
                const auto expected = source >= 0 ? gain * input[channel][static_cast<size_t> (source)] : 0.0;
                worst = std::max (worst, std::abs (output[channel][i] - expected));
            }

        return worst;
    }

    //==============================================================================
    ProcessingSession::ProcessingSession (Vst::IComponent& componentToUse, Vst::IAudioProcessor& processorToUse,
                                          double sampleRate, int maximumBlockSize, CheckReport& reportToUse, const std::string& whatToCall)
        : component (componentToUse), processor (processorToUse), report (reportToUse), what (whatToCall)
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximumBlockSize, sampleRate };

        // An early return leaves both flags false, so isRunning tells the caller not to process
        // and the destructor has nothing to undo.
        if (! report.check (processor.setupProcessing (setup) == kResultOk, what + ": setupProcessing accepts the setup"))
            return;

        // A refused bus is reported but does not end the setup; activation is still tried.
        for (auto direction : { Vst::kInput, Vst::kOutput })
            report.check (component.activateBus (Vst::kAudio, direction, 0, true) == kResultOk,
                          what + (direction == Vst::kInput ? ": activateBus (input)" : ": activateBus (output)"));

        active = report.check (component.setActive (true) == kResultOk, what + ": setActive (true)");

        if (! active)
            return;

        // setProcessing may answer "not implemented"; processing then starts with the first call.
        const auto result = processor.setProcessing (true);
        running = report.check (result == kResultOk || result == kNotImplemented, what + ": setProcessing (true)",
                                describe ("result ", result));
    }

    // The checks made here go through the stored references, so the component, the processor and
    // the report must outlive the session. After an explicit stop nothing is reported twice.
    ProcessingSession::~ProcessingSession()
    {
        if (active)
            stop();
    }

    // Processing ends before deactivation, the reverse of the constructor. A session that became
    // active but was refused processing skips the first step.
    void ProcessingSession::stop()
    {
        if (running)
        {
            const auto result = processor.setProcessing (false);
            report.check (result == kResultOk || result == kNotImplemented, what + ": setProcessing (false)", describe ("result ", result));
        }

        if (active)
            report.check (component.setActive (false) == kResultOk, what + ": setActive (false)");

        // Cleared even when a call above failed, so a second stop does nothing.
        running = active = false;
    }
}
