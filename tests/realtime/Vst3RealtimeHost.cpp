// Plays a built VST3 binary as a busy session does, through the plain VST3 interfaces, with the
// real-time checker preloaded: an audio thread runs blocks of every length from 1 to the maximum,
// every parameter changed in every block, the host's bypass toggled now and then; the main thread
// switches the oversampling choice every 500 ms, saves and restores the state every 300 ms (the
// component's and the controller's, as a host restores a session) and keeps the editor open in an
// X11 window, serving its run loop. Only each process call is marked. Exits with 0 when nothing of
// ours was counted on the audio thread and the output stayed finite, 1 otherwise, 2 on bad arguments.
//   velorina-vst3-realtime BUNDLE [--blocks N] [--maximum-block M] [--no-editor]
#include "EditorFrame.h"
#include "RealtimeScenario.h"
#include "Vst3Automation.h"
#include "state/ParameterIDs.h"
#include "vst3check/CheckReport.h"
#include "vst3check/Checks.h"
#include "vst3check/HostContext.h"
#include "vst3check/MemoryStream.h"
#include "vst3check/ParameterChanges.h"
#include "vst3check/PluginInstance.h"
#include "vst3check/PluginModule.h"

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

namespace
{
    using namespace Steinberg;

    // Both the buffers and the bus descriptions in play are built for this count, and the pointer
    // arrays there name exactly two channels.
    constexpr int numChannels = 2;

    // The audio thread's side: the blocks, the automation in each, and what the main thread asks.
    class AudioSession
    {
    public:
        // Processor, automation and options are kept by reference and must outlive the session.
        // The buffers get their full size here, so any block length fits and the pointers that
        // play takes stay valid throughout.
        AudioSession (Vst::IAudioProcessor& processorToUse, const Vst3Automation& automationToUse, const ScenarioOptions& optionsToUse)
            : processor (processorToUse), automation (automationToUse), options (optionsToUse),
              input (numChannels, std::vector<float> (static_cast<size_t> (options.maximumBlock))),
              output (numChannels, std::vector<float> (static_cast<size_t> (options.maximumBlock)))
        {
        }

        void play (const realtime::Marker& marker)
        {
            // The fixed seed makes repeated runs of one build draw the same lengths and control
            // values; only the blocks that receive an oversampling request depend on timing.
            std::mt19937 random (17);
            std::uniform_int_distribution<int> lengths (1, options.maximumBlock);
            std::uniform_real_distribution<double> unit (0.0, 1.0);
            double phase = 0.0;
            // Counts down once per block: with an interval of 1000 the first toggle falls in the
            // 1000th block.
            int nextBypassToggle = options.bypassInterval;
            bool bypassed = false;

            Vst::ProcessContext context {};
            context.sampleRate = ScenarioOptions::sampleRate;
            context.state = Vst::ProcessContext::kPlaying;
            float* inputPointers[numChannels] { input[0].data(), input[1].data() };
            float* outputPointers[numChannels] { output[0].data(), output[1].data() };

            for (long block = 0; block < options.blocks; ++block)
            {
                const auto length = lengths (random);

                for (size_t channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < length; ++i)
                        input[channel][static_cast<size_t> (i)] = 0.5f * static_cast<float> (std::sin (phase + 0.01 * i + static_cast<double> (channel)));

                // The phase moves on by what this block used, so the sine continues without a jump
                // at the block boundary: 50 samples advance it by 0.5.
                phase += 0.01 * length;

                // The host's side of the automation is built before the call and freed after it.
                auto changes = owned (new vst3check::ParameterChanges());

                for (auto id : automation.controls)
                    changes->set (id, unit (random));

                // Taking the request and putting back -1 is one atomic step, so a request reaches
                // one block only and none is lost between a read and a reset. If two arrive
                // between blocks, the later one wins.
                const auto choice = pendingOversampling.exchange (-1.0);

                if (choice >= 0.0 && automation.oversampling.has_value())
                    changes->set (*automation.oversampling, choice);

                // A plug-in without a bypass parameter never enters this branch, and its toggle
                // count stays 0.
                if (--nextBypassToggle == 0 && automation.bypass.has_value())
                {
                    bypassed = ! bypassed;
                    changes->set (*automation.bypass, bypassed ? 1.0 : 0.0);
                    // The remainder is 0 to 63, so with an interval of 1000 the next toggle comes
                    // 1000 to 1063 blocks later.
                    nextBypassToggle = options.bypassInterval + static_cast<int> (random() % 64);
                    ++bypassToggles;
                }

                Vst::AudioBusBuffers inputBus, outputBus;
                inputBus.numChannels = outputBus.numChannels = numChannels;
                inputBus.channelBuffers32 = inputPointers;
                outputBus.channelBuffers32 = outputPointers;

                Vst::ProcessData data;
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = Vst::kSample32;
                data.numSamples = length;
                data.numInputs = data.numOutputs = 1;
                data.inputs = &inputBus;
                data.outputs = &outputBus;
                data.inputParameterChanges = changes;
                data.processContext = &context;
                context.projectTimeSamples += length;

                tresult result;

                {
                    // The mark lasts until the inner brace closes, so building the changes before
                    // and scanning the output after are not counted as work of the audio call.
                    const realtime::MarkedCall marked (marker);
                    result = processor.process (data);
                }

                // Once false, this stays false, so a single failed call in a long run still shows
                // at the end.
                everyCallSucceeded = everyCallSucceeded && result == kResultOk;

                // Only the first length samples belong to this block; what lies behind them is
                // left from longer blocks before it.
                for (const auto& channel : output)
                    for (int i = 0; i < length; ++i)
                        finite = finite && std::isfinite (channel[static_cast<size_t> (i)]);

                ++blocksPlayed;
            }
        }

        // Called on the main thread while play runs. The value is stored normalised, as parameter
        // changes carry it: choice 3 becomes 2/3.
        void requestOversampling (float choice) noexcept { pendingOversampling.store (Vst3Automation::normalisedChoice (choice)); }

        // The audio thread writes these plain fields without locking. The main thread may read
        // them only after runScenario has joined that thread.
        long blocksPlayed = 0, bypassToggles = 0;
        bool finite = true, everyCallSucceeded = true;

    private:
        Vst::IAudioProcessor& processor;
        const Vst3Automation& automation;
        // Declared before the buffers because members are initialised in this order and the buffer
        // sizes come from the options.
        const ScenarioOptions& options;
        vst3check::Signal input, output;
        // Any negative value means that nothing is asked; real requests lie between 0 and 1. It is
        // the one field that both threads use while blocks run.
        std::atomic<double> pendingOversampling { -1.0 };
    };

    // From the main thread while blocks run, as a host restores a saved session.
    bool saveAndRestoreState (vst3check::PluginInstance& instance)
    {
        auto saved = owned (new vst3check::MemoryStream());

        if (instance.component().getState (saved) != kResultOk)
            return false;

        // Writing left the stream's position behind the state, so it goes back to the start before
        // the component reads it. The same is needed again before the controller reads the same
        // bytes.
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        const auto restored = instance.component().setState (saved) == kResultOk;
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        instance.controller().setComponentState (saved);
        return restored;
    }
}

int main (int argc, char** argv)
{
    const auto options = ScenarioOptions::parse (argc, argv, "velorina-vst3-realtime");

    if (! options.has_value())
        return 2;

    const realtime::Marker marker;
    vst3check::CheckReport report;
    std::string error;
    const auto binary = vst3check::PluginModule::findBinary (options->binary, error);

    if (! report.check (! binary.empty(), "the bundle holds a binary for this machine", error))
        return 1;

    vst3check::PluginModule module (binary);

    if (! report.check (module.isLoaded() && module.hasEntryPoints() && module.enter(), "the binary loads", module.getLoadError()))
        return 1;

    // Starts as a failure and is declared outside the block so that it outlasts it. The factory,
    // host, instance and frame are released at the block's end, before module.exit() is called on
    // the binary they work with.
    auto exitCode = 1;

    {
        auto factory = owned (module.getFactory());
        const auto classes = factory != nullptr ? vst3check::checkFactory (*factory, report) : std::nullopt;
        auto host = owned (new vst3check::HostApplication());
        // Without usable classes from the factory check there is nothing to create, and the null
        // instance ends the run below.
        auto instance = classes.has_value() ? vst3check::PluginInstance::create (*factory, classes->effect.data(), *host, report, "instance") : nullptr;

        if (instance == nullptr)
            return 1;

        const auto automation = Vst3Automation::find (instance->controller());
        // The maximum announced here is also the upper bound of the lengths that play draws, so no
        // process call exceeds it. Setup has to come before activation, and activation before
        // processing.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, options->maximumBlock, ScenarioOptions::sampleRate };
        report.check (instance->processor().setupProcessing (setup) == kResultOk, "setupProcessing");
        report.check (instance->component().setActive (true) == kResultOk, "setActive (true)");
        report.check (instance->processor().setProcessing (true) == kResultOk, "setProcessing (true)");

        auto frame = owned (new EditorFrame());
        // With --no-editor the frame is never asked to open, so this is false without being a
        // failure.
        const auto editorOpen = options->withEditor && frame->open (instance->controller());

        AudioSession session (instance->processor(), automation, *options);
        // The save and restore stands to the left of the && in the action below, so it goes on
        // running after a failure, while the flag keeps that failure.
        bool everyStateRestored = true;
        // The lambdas capture locals by reference, which holds because runScenario returns only
        // after play has ended.
        const auto run = runScenario ([&] { session.play (marker); },
                                      { [&] (std::chrono::milliseconds longest) { frame->serve (longest); },
                                        [&] (float choice) { session.requestOversampling (choice); },
                                        [&] { everyStateRestored = saveAndRestoreState (*instance) && everyStateRestored; } });
        frame->close();

        // Shutdown mirrors the start: processing stops first, then the component is deactivated,
        // then the instance is terminated.
        report.check (instance->processor().setProcessing (false) == kResultOk, "setProcessing (false)");
        report.check (instance->component().setActive (false) == kResultOk, "setActive (false)");
        report.check (session.everyCallSucceeded && everyStateRestored, "every process call and state restore succeeded");
        instance->terminate (report);

        std::cout << "VST3 " << options->binary << ": " << session.blocksPlayed << " blocks of 1 to " << options->maximumBlock << " samples in "
                  << run.seconds << " s, " << run.switches << " oversampling switches, " << run.stateRoundTrips << " state saves and restores, "
                  << session.bypassToggles << " bypass toggles, editor " << (editorOpen ? "open" : "not open") << "\n";

        // The editor counts as asked for when it opened or when nobody wanted it, so --no-editor
        // does not fail the run.
        exitCode = reportAndJudge (marker, session.finite, editorOpen || ! options->withEditor, std::cout);
    }

    module.exit();
    // A failed check outweighs a clean count: the judge's 0 is passed on only when the report
    // holds no failures.
    return report.getNumFailures() == 0 ? exitCode : 1;
}
