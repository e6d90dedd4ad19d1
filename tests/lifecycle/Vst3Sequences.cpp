// The VST3 rows, through the plain VST3 interfaces of the project's own host: deactivation and
// re-activation, new rates and block sizes, mono and stereo back and forth, instances terminated
// while another's editor is open, and states carried round through fresh instances. Every call but
// the process call is made on the main thread, as VST3 asks of a host.
#include "Sequences.h"
#include "realtime/EditorFrame.h"
#include "support/ExpectedParameters.h"
#include "vst3check/AudioRendering.h"
#include "vst3check/Checks.h"
#include "vst3check/MemoryStream.h"
#include "vst3check/ParameterChanges.h"
#include "vst3check/ParameterSettings.h"
#include "vst3check/PluginModule.h"
#include "vst3check/VstStrings.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lifecycle
{
    namespace
    {
        using namespace Steinberg;
        using namespace vst3check;
        using Clock = std::chrono::steady_clock;

        constexpr double rate = 48000.0;
        constexpr int block = 512;
        // Sixteen full blocks of 512, with the loud half starting at the ninth.
        constexpr int length = 8192;

        // Release 1.0's plug-in changed its oversampling on a timer: the rows set every value and
        // wait this long before they compare instances, so that they compare the same on every build.
        constexpr auto switchSettling = std::chrono::milliseconds (1000);

        // Plain values, not normalised ones. Oversampling is left out, because withChoice adds it
        // for each row.
        const std::vector<PlainValue> driven { { ParameterIDs::input, 3.0f }, { ParameterIDs::saturation, 8.0f }, { ParameterIDs::intensity, 100.0f }, { ParameterIDs::output, -2.0f }, { ParameterIDs::color, 2.0f } };

        // Takes its list by value, so the shared driven list stays unchanged. The choices count
        // from 1: the rows use 1 for off, 2 for X4 and 4 for X16.
        std::vector<PlainValue> withChoice (std::vector<PlainValue> values, float choice)
        {
            values.push_back ({ ParameterIDs::oversampling, choice });
            return values;
        }

        // The built binary, entered, with its factory and the parameters its controller lists.
        class LoadedPlugin
        {
        public:
            // Each stage depends on the one before it. A failed one is reported and returns early,
            // which leaves classes empty, so isValid is false and create hands out null.
            LoadedPlugin (const std::string& bundle, CheckReport& report)
            {
                std::string error;
                const auto binary = PluginModule::findBinary (bundle, error);

                if (! report.check (! binary.empty(), "the bundle holds a binary", error))
                    return;

                module = std::make_unique<PluginModule> (binary);

                if (! report.check (module->isLoaded() && module->enter(), "the binary loads and enters", module->getLoadError()))
                    return;

                // owned takes over the reference that getFactory returns without adding another.
                factory = owned (module->getFactory());
                classes = factory != nullptr ? checkFactory (*factory, report) : std::nullopt;

                // This instance serves only to list the parameters and is gone after the
                // statement. The ids it gave are then used for every later instance.
                if (auto first = create (report, "a first instance"))
                    listParameters (first->controller());
            }

            ~LoadedPlugin()
            {
                // The factory's code lives in the module, so its reference must be released before
                // the module exits and unloads. For the same reason the rows declare their
                // LoadedPlugin before any instance, which makes it the last to be destroyed.
                factory = nullptr;

                if (module != nullptr && module->isLoaded())
                {
                    module->exit();
                    module->unload();
                }
            }

            // Rows must ask this before they create instances or build targets, as a plug-in that
            // loaded but listed no parameters is of no use to them.
            bool isValid() const noexcept { return classes.has_value() && ! parameters.byTitle.empty(); }

            std::unique_ptr<PluginInstance> create (CheckReport& report, const std::string& name)
            {
                return classes.has_value() ? PluginInstance::create (*factory, classes->effect.data(), *host, report, name) : nullptr;
            }

            // The host's values for the plain ones, the bypass among them when asked.
            std::vector<Target> targets (const std::vector<PlainValue>& values, bool bypassed, CheckReport& report) const
            {
                auto result = targetsFor (values, parameters, report, "the parameters");

                // If the controller flagged no bypass parameter, the targets come back without one
                // and nothing is reported here.
                if (bypassed && parameters.bypass.has_value())
                    result.push_back ({ "bypass", *parameters.bypass, 1.0, 0.0 });

                return result;
            }

        private:
            void listParameters (Vst::IEditController& controller)
            {
                for (int32 index = 0; index < controller.getParameterCount(); ++index)
                {
                    Vst::ParameterInfo info {};

                    if (controller.getParameterInfo (index, info) != kResultOk)
                        continue;

                    // Keyed by title, so of two parameters with the same title the later one
                    // stays. The bypass is found by its flag instead, whatever its title.
                    parameters.byTitle[toAscii (info.title)] = info;

                    if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
                        parameters.bypass = info.id;
                }
            }

            std::unique_ptr<PluginModule> module;
            IPtr<IPluginFactory> factory;
            std::optional<FactoryClasses> classes;
            IPtr<HostApplication> host = owned (new HostApplication());
            HostParameters parameters;
        };

        // One call is one activation: the session begins on entry and ends on return, after the
        // output has been rendered. The rows call this twice on an instance to re-activate it. If
        // the session does not run, the result is an empty signal.
        Signal renderActive (PluginInstance& instance, const Signal& input, double sampleRate, int maximumBlock, CheckReport& report, const std::string& what)
        {
            ProcessingSession session (instance.component(), instance.processor(), sampleRate, maximumBlock, report, what);
            return session.isRunning() ? render (instance.processor(), input, { maximumBlock }, sampleRate).output : Signal();
        }

        // The silence is exactly one block long, so the first process call gets nothing but zeros
        // and the signal starts with the second. With 8192 samples the result has 8704, or 17
        // blocks.
        Signal silenceThen (const Signal& signal)
        {
            auto input = makeSilence (block, static_cast<int> (signal.size()));

            for (size_t channel = 0; channel < input.size(); ++channel)
                input[channel].insert (input[channel].end(), signal[channel].begin(), signal[channel].end());

            return input;
        }

        // One instance plays a loud signal, is deactivated, and then plays silence followed by
        // that signal. A fresh one plays only the latter, so anything kept from the first
        // activation shows up as a difference.
        void reactivationStartsFromSilence (const Paths& paths, CheckReport& report)
        {
            LoadedPlugin plugin (paths.vst3Bundle, report);

            if (! plugin.isValid())
                return;

            const auto loud = makeTestSignal (rate, length);
            const auto input = silenceThen (loud);

            struct Case
            {
                const char* name;
                float choice;
                bool bypassed;
            };

            for (auto c : { Case { "off", 1.0f, false }, Case { "X4", 2.0f, false }, Case { "X4 bypassed", 2.0f, true }, Case { "X16", 4.0f, false } })
            {
                auto reset = plugin.create (report, c.name), fresh = plugin.create (report, std::string (c.name) + ", fresh");

                if (reset == nullptr || fresh == nullptr)
                    return;

                const auto targets = plugin.targets (withChoice (driven, c.choice), c.bypassed, report);
                // Both instances are set before the one wait below, so it covers the pair.
                apply (*reset, targets, rate, block, report, c.name);
                apply (*fresh, targets, rate, block, report, std::string (c.name) + ", fresh");
                std::this_thread::sleep_for (switchSettling);

                // The output is dropped on purpose. The call is there to fill the instance with
                // audio, and the signal ends in its loud half, so whatever could carry over is at
                // its strongest.
                renderActive (*reset, loud, rate, block, report, c.name);
                const auto output = renderActive (*reset, input, rate, block, report, std::string (c.name) + " re-activated");
                // Compared with exactly zero, over samples 0 to 511: a tolerance would let a faint
                // remainder of the previous activation pass.
                report.check (peakOf (output, 0, block) == 0.0f, std::string (c.name) + ": the first silent block after re-activation is silent",
                              describe ("peak ", peakOf (output, 0, block)));
                checkSameSamples (report, output, renderActive (*fresh, input, rate, block, report, std::string (c.name) + ", fresh"),
                                  std::string (c.name) + ": it renders what a fresh instance renders");
            }
        }

        void newRateOrBlockSize (const Paths& paths, CheckReport& report)
        {
            LoadedPlugin plugin (paths.vst3Bundle, report);

            if (! plugin.isValid())
                return;

            struct Setup
            {
                double sampleRate;
                int maximumBlock;
            };

            // The first pair changes both rate and block size, the second only the block size,
            // from 64 to 2048, and the third only the rate, downwards from 192 to 44.1 kHz.
            for (auto [before, after] : { std::pair { Setup { 44100.0, 256 }, Setup { 96000.0, 1024 } }, std::pair { Setup { 48000.0, 64 }, Setup { 48000.0, 2048 } },
                                          std::pair { Setup { 192000.0, 512 }, Setup { 44100.0, 512 } } })
            {
                const auto what = describe (before.sampleRate / 1000.0, " kHz and ", before.maximumBlock, ", then ", after.sampleRate / 1000.0, " kHz and ", after.maximumBlock);
                auto changed = plugin.create (report, what), fresh = plugin.create (report, what + ", fresh");

                if (changed == nullptr || fresh == nullptr)
                    return;

                const auto targets = plugin.targets (withChoice (driven, 3.0f), false, report);
                apply (*changed, targets, before.sampleRate, before.maximumBlock, report, what);
                // The fresh instance is given the later setup from the start and never sees the
                // earlier one, which makes it the reference.
                apply (*fresh, targets, after.sampleRate, after.maximumBlock, report, what + ", fresh");
                std::this_thread::sleep_for (switchSettling);

                // Plays under the old setup so that the instance has really worked at that rate
                // and block size before it is set up again. The output itself is not needed.
                renderActive (*changed, makeTestSignal (before.sampleRate, length), before.sampleRate, before.maximumBlock, report, what);
                const auto input = makeTestSignal (after.sampleRate, length);
                // The order in which the two renders are evaluated is unspecified in C++, which
                // does no harm because each uses an instance of its own.
                checkSameSamples (report, renderActive (*changed, input, after.sampleRate, after.maximumBlock, report, what + " set up again"),
                                  renderActive (*fresh, input, after.sampleRate, after.maximumBlock, report, what + ", fresh"),
                                  what + ": renders what an instance set up so from the start renders");
            }
        }

        // The call takes non-const pointers, hence the local copies. Input and output always get
        // the same layout, and only kResultTrue counts as accepted. VST3 allows this call only
        // while the component is inactive, so the rows make it between sessions, never during one.
        bool arrange (PluginInstance& instance, Vst::SpeakerArrangement arrangement)
        {
            auto input = arrangement, output = arrangement;
            return instance.processor().setBusArrangements (&input, 1, &output, 1) == kResultTrue;
        }

        void monoAndStereoBackAndForth (const Paths& paths, CheckReport& report)
        {
            LoadedPlugin plugin (paths.vst3Bundle, report);

            if (! plugin.isValid())
                return;

            const auto targets = plugin.targets (withChoice (driven, 2.0f), false, report);
            auto changing = plugin.create (report, "changing"), freshMono = plugin.create (report, "fresh mono"), freshStereo = plugin.create (report, "fresh stereo");

            if (changing == nullptr || freshMono == nullptr || freshStereo == nullptr)
                return;

            // Mono is arranged before anything else is set on this instance. The stereo reference
            // is never arranged and plays in the layout it was created with.
            report.check (arrange (*freshMono, Vst::SpeakerArr::kMono), "a fresh instance takes mono");

            for (auto* instance : { changing.get(), freshMono.get(), freshStereo.get() })
                apply (*instance, targets, rate, block, report, "set");

            std::this_thread::sleep_for (switchSettling);
            // The mono signal equals the first channel of the stereo one, so the layouts are
            // driven by the same material.
            const auto stereo = makeTestSignal (rate, length, 2), mono = makeTestSignal (rate, length, 1);
            const auto expectedMono = renderActive (*freshMono, mono, rate, block, report, "fresh mono");
            const auto expectedStereo = renderActive (*freshStereo, stereo, rate, block, report, "fresh stereo");

            // The signals are passed by pointer to avoid copies. Mono comes twice against the same
            // expected render, so the last pass also shows that the stereo one in between left
            // nothing behind.
            for (auto [name, arrangement, input, expected] : { std::tuple { "mono", Vst::SpeakerArr::kMono, &mono, &expectedMono },
                                                               std::tuple { "stereo", Vst::SpeakerArr::kStereo, &stereo, &expectedStereo },
                                                               std::tuple { "mono again", Vst::SpeakerArr::kMono, &mono, &expectedMono } })
            {
                // The previous session ended when renderActive returned, so the instance is
                // inactive here.
                report.check (arrange (*changing, arrangement), std::string ("setBusArrangements takes ") + name);
                checkSameSamples (report, renderActive (*changing, *input, rate, block, report, name), *expected,
                                  std::string (name) + ": renders what a fresh instance of that layout renders");
            }
        }

        // The audio thread's side: blocks with the oversampling changed in the second, until told
        // to stop.
        class AudioThread
        {
        public:
            // The processor is held by reference and used until the destructor has joined the
            // thread, so it must outlive this object.
            AudioThread (Vst::IAudioProcessor& processor, Vst::ParamID oversampling, float choice)
                : thread ([this, &processor, oversampling, choice] {
                      const auto block512 = makeTestSignal (rate, block);

                      for (int call = 0; ! stop; ++call)
                      {
                          auto change = owned (new ParameterChanges());
                          // Maps the choices 1 to 4 onto the normalised range 0 to 1: 4 gives 1.0
                          // and 2 gives about 0.333.
                          change->set (oversampling, (choice - 1.0) / 3.0);
                          // Only the second call carries the change, so the instance has already
                          // played one block with its old setting when the switch begins.
                          render (processor, block512, { block }, rate, call == 1 ? change.get() : nullptr);
                          std::this_thread::sleep_for (std::chrono::milliseconds (2));
                      }
                  })
            {
            }

            ~AudioThread()
            {
                // The flag has to be set before the join, or the loop would never end. The wait is
                // at most the block in progress and its short sleep.
                stop = true;
                thread.join();
            }

        private:
            // Must stay above thread: members are initialised in the order they are declared, and
            // the new thread reads stop at once.
            std::atomic<bool> stop { false };
            std::thread thread;
        };

        // JUCE's VST3 wrapper asks the frame for its run loop (queryInterface) each time an editor
        // is attached or removed and never gives those references back, so the frame outlives the
        // row: it is kept here, where the leak checker sees it, as a host would keep it.
        EditorFrame* frameKeptForTheWrapper = nullptr;

        // Hosts close one session's instances while the editor of another is open: the plug-in's
        // messages then run on the host's UI thread, through its run loop.
        void terminatedBesideAnOpenEditor (const Paths& paths, CheckReport& report)
        {
            constexpr auto duration = std::chrono::seconds (6);
            // Locals are destroyed in reverse order, so the frame's reference is released first,
            // then the shown instance, and the module is unloaded last.
            LoadedPlugin plugin (paths.vst3Bundle, report);
            auto shown = plugin.isValid() ? plugin.create (report, "shown") : nullptr;

            if (shown == nullptr)
                return;

            auto frame = owned (new EditorFrame());
            // A plain pointer that adds no reference. It only keeps the frame reachable after the
            // local one is gone.
            frameKeptForTheWrapper = frame.get();

            if (! report.check (frame->open (shown->controller()), "the editor opens (the row needs a display)"))
                return;

            // Needed only for the parameter's id: the value 4 given here is not used, since each
            // AudioThread gets its own choice.
            const auto oversampling = plugin.targets (withChoice ({}, 4.0f), false, report);
            auto terminated = 0;

            // The count rises only after a complete round, as the break skips it. Without an
            // oversampling target the loop does not run at all, and the check at the end then
            // fails with 0 terminated.
            for (const auto end = Clock::now() + duration; Clock::now() < end && ! oversampling.empty(); ++terminated)
            {
                auto instance = plugin.create (report, "terminated " + std::to_string (terminated));

                if (instance == nullptr)
                    break;

                {
                    // The inner block fixes the order of the end: the audio thread is joined
                    // first, then the session ends, and only then is the instance terminated.
                    // Swapping these two declarations would end the session while the thread still
                    // renders.
                    ProcessingSession session (instance->component(), instance->processor(), rate, block, report, "played");
                    // Even rounds choose 4 and odd ones 2. The main thread then serves the frame
                    // in steps of 5 ms for 85 to 114 ms: round 3 gets 39 % 30 = 9, so 94 ms. The
                    // ends thus fall before, around and after the tick.
                    AudioThread audio (instance->processor(), oversampling[0].id, terminated % 2 == 0 ? 4.0f : 2.0f);

                    // The switch's selecting tick comes about 100 ms after the change.
                    for (const auto stop = Clock::now() + std::chrono::milliseconds (85 + (13 * terminated) % 30); Clock::now() < stop;)
                        frame->serve (std::chrono::milliseconds (5));
                }

                instance->terminate (report);
                // Runs after the termination but before the instance is released at the end of the
                // round, so messages still waiting are served in between.
                frame->serve (std::chrono::milliseconds (1));
            }

            // The editor belongs to shown, so it is closed while that instance still exists.
            frame->close();
            report.check (terminated > 10, "instances were terminated while the editor was open", describe (terminated, " terminated"));
        }

        // Takes the component's state only. A failing getState is reported, and the bytes written
        // up to then are returned all the same.
        std::vector<char> stateOf (PluginInstance& instance, CheckReport& report)
        {
            auto stream = owned (new MemoryStream());
            report.check (instance.component().getState (stream) == kResultOk, "getState");
            return stream->getData();
        }

        // Restores as a VST3 host does: the component gets its state first, then the controller
        // gets the same bytes through setComponentState.
        void setState (PluginInstance& instance, const std::vector<char>& bytes, CheckReport& report)
        {
            auto stream = owned (new MemoryStream());
            // The cast is needed because IBStream::write takes a non-const pointer, though it only
            // reads from it.
            stream->write (const_cast<char*> (bytes.data()), static_cast<int32> (bytes.size()), nullptr);

            for (auto* taker : { "component", "controller" })
            {
                // The write leaves the position at the end, and the component's read moves it
                // again. Without going back to the start, neither taker would see the whole state.
                stream->seek (0, IBStream::kIBSeekSet, nullptr);
                const auto result = std::string (taker) == "component" ? instance.component().setState (stream) : instance.controller().setComponentState (stream);
                report.check (controllerTakesState (result), std::string ("the ") + taker + " takes the state", describe ("result ", result));
            }
        }

        // Each round restores a fresh instance from the one before it, so the state passes through
        // a chain of save and restore, while the reference keeps the values as the host set them.
        void statesRoundThroughFreshInstances (const Paths& paths, CheckReport& report)
        {
            // The text of the last check says five in words and has to change along with this
            // number.
            constexpr int rounds = 5;
            LoadedPlugin plugin (paths.vst3Bundle, report);
            auto current = plugin.isValid() ? plugin.create (report, "set by the host") : nullptr;
            auto reference = plugin.isValid() ? plugin.create (report, "reference") : nullptr;

            if (current == nullptr || reference == nullptr)
                return;

            const auto targets = plugin.targets (withChoice (driven, 4.0f), false, report);
            apply (*current, targets, rate, block, report, "set by the host");
            apply (*reference, targets, rate, block, report, "reference");
            // Every round is compared with this first state and not with the round before, so
            // small drifts that add up cannot slip through.
            const auto saved = stateOf (*current, report);

            for (int round = 1; round <= rounds; ++round)
            {
                auto next = plugin.create (report, "round " + std::to_string (round));

                if (next == nullptr)
                    return;

                // The bytes come from the current instance and not from saved, so whatever one
                // round loses is passed on to the next.
                setState (*next, stateOf (*current, report), report);
                report.check (stateOf (*next, report) == saved, "round " + std::to_string (round) + ": the restored instance saves the very same state");
                // The old instance is terminated before the move below replaces and destroys it.
                // From then on, current is the restored one.
                current->terminate (report);
                current = std::move (next);
            }

            // One wait serves both the last restored instance and the reference, which was set
            // before the rounds.
            std::this_thread::sleep_for (switchSettling);
            const auto input = makeTestSignal (rate, length);
            // Equal bytes show only that the state was stored alike. This shows that the instance
            // also sounds as set, though the host never set a parameter on it directly.
            checkSameSamples (report, renderActive (*current, input, rate, block, report, "after the rounds"),
                              renderActive (*reference, input, rate, block, report, "reference"), "after five rounds it renders what the host set");
        }
    }

    std::vector<Sequence> vst3Sequences()
    {
        return {
            { "VST3", "setActive (false), then setActive (true): starts from silence (off, X4, X4 bypassed, X16)", reactivationStartsFromSilence },
            { "VST3", "setupProcessing with a new rate or block size", newRateOrBlockSize },
            { "VST3", "setBusArrangements mono, stereo, mono", monoAndStereoBackAndForth },
            { "VST3", "instances terminated while another's editor is open", terminatedBesideAnOpenEditor },
            { "VST3", "getState and setState, five rounds through fresh instances", statesRoundThroughFreshInstances },
        };
    }
}
