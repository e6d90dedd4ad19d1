// What a change of the oversampling choice costs the audio thread, measured on a built VST3 binary
// loaded through the plain VST3 interfaces (so that an older build can be measured the same way):
//   velorina-switch-bench BUNDLE [--switches N]          blocks of 64 samples at 48 kHz back to back,
//       the choice switched between off and X16 every 200 ms: median and worst process-call time
//   velorina-switch-bench BUNDLE --jack [--switches N]   the plug-in in a JACK client's process
//       callback (the server as JACK_DEFAULT_SERVER names it), switched as above: the xruns that
//       JACK's xrun callback counts, and the worst callback time
// No editor is open: the plug-in's framework runs its timer, and so the switch, on its own thread.
#include "QuietVst3Instance.h"
#include "Vst3Automation.h"
#include "vst3check/ParameterChanges.h"

#include <jack/jack.h>
#include <pthread.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace
{
    using namespace Steinberg;
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int numChannels = 2;
    constexpr auto switchInterval = std::chrono::milliseconds (200);
    constexpr int realtimePriority = 70;

    // The two ends of the choice, so that each switch builds the largest oversampler or drops it.
    constexpr float choices[] { 1.0f, 4.0f };

    // One process call's worth of host buffers, and the automation that switches the choice; all
    // made before the audio thread runs, so that the host side allocates nothing there.
    class Player
    {
    public:
        Player (Vst::IAudioProcessor& processorToUse, Vst::ParamID oversampling)
            : processor (processorToUse), input (numChannels, std::vector<float> (blockSize)), output (input)
        {
            for (size_t i = 0; i < std::size (choices); ++i)
            {
                switchTo[i] = owned (new vst3check::ParameterChanges());
                switchTo[i]->set (oversampling, Vst3Automation::normalisedChoice (choices[i]));
            }

            context.sampleRate = sampleRate;
            context.state = Vst::ProcessContext::kPlaying;
        }

        // The next block takes the other end of the choice.
        void requestSwitch() noexcept { pendingSwitch.store (true); }

        // One block; its inputs and outputs may be the host's (JACK's) buffers.
        void process (float* const* inputs, float* const* outputs, int numSamples) noexcept
        {
            Vst::AudioBusBuffers inputBus, outputBus;
            inputBus.numChannels = outputBus.numChannels = numChannels;
            inputBus.channelBuffers32 = const_cast<float**> (inputs);
            outputBus.channelBuffers32 = const_cast<float**> (outputs);

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
            data.processContext = &context;

            if (pendingSwitch.exchange (false))
            {
                current = 1 - current;
                data.inputParameterChanges = switchTo[current];
            }

            processor.process (data);
            context.projectTimeSamples += numSamples;
        }

        void processOwnBuffers() noexcept
        {
            float* inputs[] { input[0].data(), input[1].data() };
            float* outputs[] { output[0].data(), output[1].data() };
            process (inputs, outputs, blockSize);
        }

    private:
        Vst::IAudioProcessor& processor;
        vst3check::Signal input, output;
        IPtr<vst3check::ParameterChanges> switchTo[std::size (choices)];
        Vst::ProcessContext context {};
        std::atomic<bool> pendingSwitch { false };
        int current = 0;
    };

    // Between two switches the interval counts on; the audio thread reads it to file its times.
    void switchRepeatedly (Player& player, int switches, std::atomic<int>* interval = nullptr)
    {
        for (int i = 0; i < switches; ++i)
        {
            std::this_thread::sleep_for (switchInterval);
            player.requestSwitch();

            if (interval != nullptr)
                ++*interval;
        }

        // The last switch's sequence runs to its end.
        std::this_thread::sleep_for (switchInterval);
    }

    double medianOf (std::vector<double> values)
    {
        std::nth_element (values.begin(), values.begin() + static_cast<long> (values.size() / 2), values.end());
        return values[values.size() / 2];
    }

    // A shared virtual machine now and then stops any thread for a millisecond or more; the worst
    // call of each switch's interval, taken across the switches, shows what the switch itself costs.
    void measureProcessCalls (Player& player, int switches)
    {
        std::atomic<bool> done { false };
        std::atomic<int> interval { 0 };
        std::vector<double> microseconds, worstPerInterval (static_cast<size_t> (switches + 1), 0.0);
        microseconds.reserve (10000000);

        std::thread audioThread ([&] {
            // As a host's audio thread runs: under real-time scheduling (when allowed), so that
            // what the times show is the plug-in's doing, not the scheduler's.
            sched_param priority {};
            priority.sched_priority = realtimePriority;
            pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority);

            while (! done && microseconds.size() < microseconds.capacity())
            {
                const auto start = Clock::now();
                player.processOwnBuffers();
                const auto took = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
                microseconds.push_back (took);
                auto& worst = worstPerInterval[static_cast<size_t> (interval.load())];
                worst = std::max (worst, took);
            }
        });

        switchRepeatedly (player, switches, &interval);
        done = true;
        audioThread.join();

        // The interval before the first switch has none.
        worstPerInterval.erase (worstPerInterval.begin());
        std::cout << "process call of " << blockSize << " samples over " << switches << " switches (" << microseconds.size()
                  << " calls): median " << medianOf (microseconds) << " us, worst " << *std::max_element (microseconds.begin(), microseconds.end())
                  << " us, median of each switch's worst " << medianOf (worstPerInterval) << " us\n";
    }

    struct JackRun
    {
        Player& player;
        jack_port_t* inputs[numChannels] {};
        jack_port_t* outputs[numChannels] {};
        std::atomic<int> xruns { 0 };
        std::atomic<double> worstMicroseconds { 0.0 };
    };

    int processJack (jack_nframes_t numFrames, void* data)
    {
        auto& run = *static_cast<JackRun*> (data);
        const auto start = Clock::now();
        float* inputs[numChannels];
        float* outputs[numChannels];

        for (int channel = 0; channel < numChannels; ++channel)
        {
            inputs[channel] = static_cast<float*> (jack_port_get_buffer (run.inputs[channel], numFrames));
            outputs[channel] = static_cast<float*> (jack_port_get_buffer (run.outputs[channel], numFrames));
        }

        run.player.process (inputs, outputs, static_cast<int> (numFrames));
        const auto took = std::chrono::duration<double, std::micro> (Clock::now() - start).count();

        if (took > run.worstMicroseconds.load())
            run.worstMicroseconds.store (took);

        return 0;
    }

    bool measureJackXruns (Player& player, int switches)
    {
        auto* client = jack_client_open ("velorina-switch-bench", JackNoStartServer, nullptr);

        if (client == nullptr)
        {
            std::cerr << "velorina-switch-bench: no JACK server to connect to (start one, e.g. jackd -d dummy -r 48000 -p 64)\n";
            return false;
        }

        JackRun run { player };

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto suffix = std::to_string (channel + 1);
            run.inputs[channel] = jack_port_register (client, ("in_" + suffix).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            run.outputs[channel] = jack_port_register (client, ("out_" + suffix).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        }

        jack_set_process_callback (client, processJack, &run);
        jack_set_xrun_callback (
            client, [] (void* data) { ++static_cast<JackRun*> (data)->xruns; return 0; }, &run);
        jack_activate (client);

        // Xruns while the client starts are none of the plug-in's doing.
        std::this_thread::sleep_for (std::chrono::seconds (1));
        run.xruns = 0;
        run.worstMicroseconds = 0.0;

        switchRepeatedly (player, switches);
        const auto periodFrames = jack_get_buffer_size (client);
        const auto serverRate = jack_get_sample_rate (client);
        jack_deactivate (client);
        jack_client_close (client);

        std::cout << "JACK client at " << serverRate << " Hz, " << periodFrames << "-frame periods, " << switches
                  << " switches: " << run.xruns.load() << " xruns, worst process callback " << run.worstMicroseconds.load() << " us\n";
        return true;
    }
}

int main (int argc, char** argv)
{
    std::string bundle;
    int switches = 100;
    bool jack = false;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--switches") == 0 && i + 1 < argc)
            switches = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--jack") == 0)
            jack = true;
        else
            bundle = argv[i];
    }

    if (bundle.empty())
    {
        std::cerr << "usage: velorina-switch-bench VST3_BUNDLE [--jack] [--switches N]\n";
        return 2;
    }

    Vst3Automation automation;

    return QuietVst3Instance::run (
        bundle, "velorina-switch-bench", "the plug-in did not set up, or has no oversampling parameter",
        [&] (vst3check::PluginInstance& instance) {
            automation = Vst3Automation::find (instance.controller());
            return automation.oversampling.has_value();
        },
        [&] (vst3check::PluginInstance& instance) {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
            instance.processor().setupProcessing (setup);
            instance.component().setActive (true);
            instance.processor().setProcessing (true);

            Player player (instance.processor(), *automation.oversampling);
            auto succeeded = true;

            if (jack)
                succeeded = measureJackXruns (player, switches);
            else
                measureProcessCalls (player, switches);

            instance.processor().setProcessing (false);
            instance.component().setActive (false);
            return succeeded ? 0 : 1;
        });
}
