// The LV2 rows of one instance at a time, in a host of lilv: every legal order of the instance's
// calls, deactivation and re-activation, the host's ports set after activation, free-wheeling,
// moved and shared buffers, unconnected optional ports, runs of every length, and states saved,
// restored, refused and carried between both plug-ins of the bundle.
#include "Lv2Fixtures.h"

#include <lv2/atom/atom.h>

#include <filesystem>

namespace lifecycle
{
    namespace
    {

        // Sixteen runs of maximumBlock: 16 x 512.
        constexpr int signalLength = 8192;

        // Every legal order: instantiate, then any number of activate, run*, deactivate, then free.
        void everyLegalOrder (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            const auto controls = withChoice (driven, 2.0f);
            const auto input = makeTestSignal (sampleRate, signalLength);
            // One reference serves all the orders below, since each must end up sounding like an
            // instance that was never used before.
            const auto expected = renderFresh (host, controls, input, report);

            {
                Instance neverActivated (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                // The free happens at the closing brace, after this check. A crash there ends the
                // row's process, and main reports the signal.
                report.check (neverActivated.isValid(), "instantiate, free");
            }

            {
                Instance neverRun (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                // No run comes between the two calls, so whatever activate sets up must be taken
                // down again without having been used.
                neverRun.activate();
                neverRun.deactivate();
                report.check (neverRun.isValid(), "instantiate, activate, deactivate, free");
            }

            struct Order
            {
                const char* name;
                // Counts the cycles of activate and deactivate before the final activation, whose
                // render is the one compared. With 2 and runBetween, the instance is activated
                // three times and rendered three times.
                int activationsBefore;
                bool runBetween;
            };

            for (auto order : { Order { "activate, run, deactivate, activate, run", 1, true }, Order { "activate, deactivate, activate, run", 1, false },
                                Order { "three activations with runs, the last one run", 2, true } })
            {
                Instance instance (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                // Set once only: the port values must hold through every later deactivation and
                // activation.
                setControls (instance, controls, report);

                for (int activation = 0; activation < order.activationsBefore; ++activation)
                {
                    instance.activate();

                    // This render's output is dropped. It is here to leave history in the
                    // instance, which would show up in the compared render if activation did not
                    // clear it.
                    if (order.runBetween)
                        instance.render (input);

                    instance.deactivate();
                }

                instance.activate();
                checkSameSamples (report, instance.render (input), expected, std::string (order.name) + ": renders what a fresh instance renders");
            }
        }

        // The first run after a re-activation is heard first: silence must give silence.
        void reactivationStartsFromSilence (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            const auto loud = makeTestSignal (sampleRate, signalLength);
            // The input becomes 512 silent samples followed by the 8192 loud ones, 8704 in all.
            // Every channel is filled from the first channel of the loud signal.
            auto input = makeSilence (maximumBlock);

            for (auto& channel : input)
                channel.insert (channel.end(), loud[0].begin(), loud[0].end());

            struct Case
            {
                const char* name;
                // The value of the port oversamplingrate_ID: 1 is off, 2 is X4, 3 is X8 and 4 is
                // X16.
                float choice;
                bool bypassed;
            };

            for (auto c : { Case { "off", 1.0f, false }, Case { "X4", 2.0f, false }, Case { "X4 bypassed", 2.0f, true }, Case { "X16", 4.0f, false } })
            {
                auto controls = withChoice (driven, c.choice);
                // The port says enabled, not bypassed, hence the inversion. It is part of
                // controls, so the fresh instance compared with below is bypassed as well.
                controls.push_back ({ "enabled", c.bypassed ? 0.0f : 1.0f });

                Instance instance (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                setControls (instance, controls, report);
                instance.activate();
                // The loud render must come right before the deactivation: it ends without a
                // silent tail, so anything the instance still holds of it would sound in the next
                // first run.
                instance.render (loud);
                instance.deactivate();
                instance.activate();

                const auto output = instance.render (input);
                // Exactly zero is asked for, with no tolerance, over the silent first 512 samples.
                // The comparison below also covers the loud part that follows them.
                report.check (peakOf (output, 0, maximumBlock) == 0.0f, std::string (c.name) + ": the first silent run after re-activation is silent",
                              describe ("peak ", peakOf (output, 0, maximumBlock)));
                checkSameSamples (report, output, renderFresh (host, controls, input, report), std::string (c.name) + ": it renders what a fresh instance renders");
            }

            // A switch still under way when the host deactivates is over when it activates again.
            Instance switching (host, Instance::Buffers::separate, Instance::Activation::byCaller);
            // Starts with oversampling off, so that the later change to 4 is a real switch from
            // off to X16.
            setControls (switching, withChoice (driven, 1.0f), report);
            switching.activate();
            switching.render (loud);
            switching.setControl ("oversamplingrate_ID", 4.0f);
            // One run lets the plug-in see the new choice. At 48 kHz it holds 512 / 48000 s, about
            // 10.7 ms; a longer render here could let the switch finish, and the row would no
            // longer test an interrupted one.
            switching.render (makeSilence (maximumBlock));
            switching.deactivate();
            switching.activate();
            // The reference has X16 from the start and never switches, so neither the old factor
            // nor a fade between the two may be left after re-activation.
            checkSameSamples (report, switching.render (input), renderFresh (host, withChoice (driven, 4.0f), input, report),
                              "a switch to X16 under way at deactivation: the re-activated instance renders what a fresh one at X16 does");
        }

        // lv2file activates before it connects and sets the ports, and renders faster than any
        // timer: the choice of its first run must be in force from that run.
        void portsSetAfterActivation (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            // Choice 3 is X8.
            const auto controls = withChoice (driven, 3.0f);
            const auto input = makeTestSignal (sampleRate, signalLength);
            const auto expected = renderFresh (host, controls, input, report);

            // The expected latency comes from a host made with Features::none and an instance
            // whose ports are set before activation. Both run lengths below are held against this
            // one number.
            Lv2Host plain (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock, Lv2Host::Features::none);
            Instance reference (plain, Instance::Buffers::separate, Instance::Activation::byCaller);
            setControls (reference, controls, report);
            reference.activate();
            // The latency is an output port, which the plug-in writes while it runs, so one run
            // must come before it is read.
            reference.render (makeSilence (maximumBlock));
            // -1 stands for a port without a value and fails the check that follows.
            const auto expectedLatency = reference.outputValue ("latency").value_or (-1.0f);
            report.check (expectedLatency > 0.0f, "X8 set before activation: the latency port shows X8's latency", describe (expectedLatency));

            // With runs of 1, the new choice must already be in force for a first run of a single
            // sample, which leaves the plug-in no later part of a block to catch up in.
            for (auto runLength : { maximumBlock, 1 })
            {
                const auto what = "activated, then set to X8, runs of " + std::to_string (runLength);
                Instance instance (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                // Activating before setControls is the point of this row; renderFresh does it the
                // other way round.
                instance.activate();
                setControls (instance, controls, report);
                const auto output = instance.render (input, { runLength });
                // expected was rendered in runs of 512, so the pass with runs of 1 also shows that
                // the run length cannot be heard.
                checkSameSamples (report, output, expected, what + ": X8 from the first run, as if set before activation");
                // Compares an optional with a number: an instance without a latency value is
                // unequal and fails.
                report.check (instance.outputValue ("latency") == expectedLatency, what + ": the latency port shows X8's latency",
                              describe (instance.outputValue ("latency").value_or (-1.0f)));
            }
        }

        // While the host free-wheels, the switch's steps count audio: the same render in runs of one
        // sample and in runs of one tick, and the new factor's delay at its end.
        void freeWheelingSwitchCountsAudio (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            const auto input = makeTestSignal (sampleRate, 16384);
            std::vector<Signal> outputs;

            // 480 samples are 10 ms at 48 kHz.
            for (auto runLength : { 1, 480 })
            {
                Instance instance (host, Instance::Buffers::separate, Instance::Activation::byCaller);

                // Without the port the instance would not be free-wheeling and the checks below
                // would mean nothing, so the row ends here.
                if (! report.check (instance.setControl ("freeWheeling", 1.0f), "the port plug-in has a free-wheeling port"))
                    return;

                instance.activate();
                // The head's 960 samples are a whole number of runs in both passes, 960 of 1 or 2
                // of 480, so the change of choice falls on the same sample each time. All channels
                // take the input's first channel.
                const auto head = Signal (input.size(), std::vector<float> (input[0].begin(), input[0].begin() + 960));
                const auto tail = Signal (input.size(), std::vector<float> (input[0].begin() + 960, input[0].end()));
                auto output = instance.render (head, { runLength });
                // Switches to X8 between two runs of an active instance, with no deactivation, so
                // the plug-in has to change over while it renders.
                instance.setControl ("oversamplingrate_ID", 3.0f);
                const auto rest = instance.render (tail, { runLength });

                // Joins head and tail again, so that positions in output match those in input for
                // the delay measurement.
                for (size_t channel = 0; channel < output.size(); ++channel)
                    output[channel].insert (output[channel].end(), rest[channel].begin(), rest[channel].end());

                const auto latency = instance.outputValue ("latency").value_or (-1.0f);
                report.check (latency > 0.0f, "runs of " + std::to_string (runLength) + ": X8's latency is on the latency port by the render's end", describe (latency));
                // Measures from 12000 on, 11040 samples or 230 ms after the change at 960, to
                // leave the switch behind. The reported latency must be the delay really found,
                // and bestFittingDelay looks no further than 64 samples.
                report.check (bestFittingDelay (input, output, 12000, 16384) == static_cast<int> (latency),
                              "runs of " + std::to_string (runLength) + ": the render's end is delayed as X8 delays it",
                              describe ("delay ", bestFittingDelay (input, output, 12000, 16384)));
                outputs.push_back (output);
            }

            // The pass with runs of 1 takes a different time to compute than the one with runs of
            // 480. Steps counted by the clock would fall on different samples and show up here.
            checkSameSamples (report, outputs[0], outputs[1], "runs of 1 and of 480 samples give the same render");
        }

        // Hosts hand buffers as they come: moved between runs, the same for an input and an output,
        // none for an optional port, runs of any length up to the announced one, runs of nothing.
        void buffersAndRunLengths (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            const auto controls = withChoice (driven, 4.0f);
            const auto input = makeTestSignal (sampleRate, signalLength);
            const auto expected = renderFresh (host, controls, input, report);
            // Adds up to 1464 samples, with no run above the announced maximumBlock. The two zeros
            // are runs that carry no audio and must leave the sound as it is.
            const std::vector<int> everyLength { 512, 1, 0, 100, 7, 0, 333, 511 };

            struct Case
            {
                const char* name;
                Instance::Buffers buffers;
                Instance::OptionalPorts optionalPorts;
                std::vector<int> runLengths;
                // Handed to render, which then gives the ports other buffers before each run. A
                // plug-in that kept a pointer from an earlier run would read or write the wrong
                // memory.
                bool moving;
            };

            // clang-format off
            const Case cases[] {
                { "buffers moved before every run",        Instance::Buffers::separate, Instance::OptionalPorts::connected,   { maximumBlock }, true },
                { "outputs in the inputs' buffers",        Instance::Buffers::inPlace,  Instance::OptionalPorts::connected,   { maximumBlock }, false },
                { "optional ports unconnected",            Instance::Buffers::separate, Instance::OptionalPorts::unconnected, { maximumBlock }, false },
                { "runs of 512, 1, 0, 100, 7, 0, 333, 511", Instance::Buffers::separate, Instance::OptionalPorts::connected,   everyLength,      false },
                { "all of these at once",                  Instance::Buffers::inPlace,  Instance::OptionalPorts::unconnected, everyLength,      true },
            };
            // clang-format on

            for (auto& c : cases)
            {
                // Buffers and optional ports are fixed for the life of the instance, so each case
                // needs a new one; run lengths and moving belong to the render.
                Instance instance (host, c.buffers, Instance::Activation::byCaller, c.optionalPorts);
                setControls (instance, controls, report);
                instance.activate();
                // Every case is held against the same plain render: separate buffers, optional
                // ports connected, runs of 512.
                checkSameSamples (report, instance.render (input, c.runLengths, c.moving), expected, std::string (c.name) + ": renders as runs of 512 do");
            }
        }

        // Release 1.0's state owns its values over the host's ports; a save after it must reload to
        // the same sound, wherever the host's ports stand.
        void oldStateSavedAndReloaded (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            const auto scratch = scratchFolder ("old-state");
            const auto input = makeTestSignal (sampleRate, signalLength);
            // Golden setting 1 is driven-x8; setting 0, used for the ports below, is gentle-x4.
            const auto expected = renderFresh (host, goldenControls (1), input, report);

            Instance restored (host, Instance::Buffers::separate, Instance::Activation::byCaller);
            // The ports deliberately disagree with the state to come. If the port values won over
            // the restored ones, the render would be gentle-x4 and the comparison would fail.
            setControls (restored, goldenControls (0), report);
            restored.activate();
            report.check (restored.restoreState (goldenStateFile (paths, 1)), "release 1.0's driven-x8 restores over ports at gentle-x4");
            checkSameSamples (report, restored.render (input), expected, "the restored instance renders driven-x8");
            // Saved while the ports still stand at setting 0, so the file has to carry the
            // restored values in a way that wins over them on reload.
            report.check (restored.saveState (scratch.string(), "saved.ttl"), "the instance saves its state");

            Instance reloaded (host, Instance::Buffers::separate, Instance::Activation::byCaller);
            // No controls are set on this instance: its sound must come from the saved file alone.
            reloaded.activate();
            report.check (reloaded.restoreState ((scratch / "saved.ttl").string()), "the saved state restores into a new instance, with its port values");
            checkSameSamples (report, reloaded.render (input), expected, "the reloaded instance renders driven-x8 too");
            // Comes last, as the reloaded instance reads saved.ttl from this folder.
            std::filesystem::remove_all (scratch);
        }

        // A state saved by one plug-in of the bundle restores into the other, and back.
        void statesAcrossBothPlugins (const Paths& paths, CheckReport& report)
        {
            Lv2Host ports (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            // The same bundle as above but the other plug-in, picked by its URI.
            Lv2Host properties (paths.lv2Bundle, propertyPluginUri, sampleRate, maximumBlock);
            const auto scratch = scratchFolder ("both-plugins");
            const auto input = makeTestSignal (sampleRate, signalLength);
            // One render of hot-x16, golden setting 2, by the port plug-in is the measure for the
            // whole chain. The property plug-in must therefore match it sample for sample too, not
            // just accept the state.
            const auto expected = renderFresh (ports, goldenControls (2), input, report);

            Instance first (ports, Instance::Buffers::separate, Instance::Activation::byCaller);
            setControls (first, goldenControls (2), report);
            first.activate();
            // An LV2 plug-in reads its control ports in run, so the values set above may not have
            // reached it before this silent run. Saving without it could store something else.
            first.render (makeSilence (maximumBlock));
            report.check (first.saveState (scratch.string(), "ports.ttl"), "the port plug-in saves hot-x16");

            // Made with the default arguments, it needs no activate call from here, unlike the
            // instances made with byCaller.
            Instance second (properties);
            report.check (second.restoreState ((scratch / "ports.ttl").string()), "release 1.0's plug-in restores it");
            checkSameSamples (report, second.render (input), expected, "release 1.0's plug-in renders hot-x16");
            report.check (second.saveState (scratch.string(), "properties.ttl"), "release 1.0's plug-in saves it again");

            Instance third (ports, Instance::Buffers::separate, Instance::Activation::byCaller);
            // Ports at gentle-x4 again, so a hot-x16 render can only come from the restored state.
            setControls (third, goldenControls (0), report);
            third.activate();
            report.check (third.restoreState ((scratch / "properties.ttl").string()), "the port plug-in restores that over ports at gentle-x4");
            checkSameSamples (report, third.render (input), expected, "and renders hot-x16");
            report.check (third.saveState (scratch.string(), "again.ttl"), "the port plug-in saves it once more");

            // The last link has no port values set beforehand. The state has by now gone from the
            // port plug-in to the property plug-in and back, then through one more save, so
            // anything lost on the way would be heard here.
            Instance fourth (ports);
            report.check (fourth.restoreState ((scratch / "again.ttl").string()), "a new instance restores that");
            checkSameSamples (report, fourth.render (input), expected, "and renders hot-x16");
            std::filesystem::remove_all (scratch);
        }

        // What a host's state may hold under the plug-in's key that is no state of the plug-in's.
        void refusedStatesChangeNothing (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, portPluginUri, sampleRate, maximumBlock);
            const auto controls = withChoice (driven, 2.0f);
            const auto input = makeTestSignal (sampleRate, signalLength);
            // The render with the ports as set and no restore at all, which each refusal must
            // leave unchanged.
            const auto expected = renderFresh (host, controls, input, report);
            // Keeps the closing NUL, which an LV2 string atom includes in its size. The empty text
            // is thus one byte long, not zero.
            const auto text = [] (const std::string& s) { return std::vector<char> (s.c_str(), s.c_str() + s.size() + 1); };

            struct Case
            {
                const char* name;
                std::vector<char> value;
            };

            // JUCE's binary XML: a tag, the text's length, the text and a NUL.
            const std::vector<unsigned char> otherRoot { 'V', 'C', '2', '!', 6, 0, 0, 0, '<', 'B', 'a', 'r', '/', '>', 0 };

            // The cases fail at different depths. 99999999 bytes are claimed where four characters
            // hold 24 bits, or 3 bytes. The 15 bytes of otherRoot and the 12 random ones encode
            // correctly, so decoding alone does not give them away: the first holds sound XML with
            // the wrong root, the second no XML.
            const Case cases[] {
                { "not base64 at all", text ("this is no state") },
                { "a negative length", text ("-5.ABCD") },
                { "a length its characters cannot hold", text ("99999999.ABCD") },
                { "the XML of another root", text (juceBase64 (otherRoot)) },
                { "random bytes", text (juceBase64 ({ 7, 200, 13, 99, 1, 254, 77, 3, 180, 42, 0, 9 })) },
                { "empty", text ("") },
            };

            for (auto& c : cases)
            {
                // A new instance for each case, so that damage from one refused value cannot hide
                // or cause a failure in the next.
                Instance instance (host, Instance::Buffers::separate, Instance::Activation::byCaller);
                setControls (instance, controls, report);
                instance.activate();
                // Restored into an active instance that has not run yet: the render below is its
                // first and would show any value that was taken over before the refusal.
                const auto status = instance.restoreProperty (stateKeyUri, c.value, LV2_ATOM__String);
                // Any status other than success will do; which error it is goes into the
                // description only.
                report.check (status != LV2_STATE_SUCCESS, std::string (c.name) + ": restore answers with an error", describe ("status ", static_cast<int> (status)));
                checkSameSamples (report, instance.render (input), expected, std::string (c.name) + ": the instance renders as before");
            }
        }

        // Hosts reset their view of the values on a restore: after each one, release 1.0's plug-in
        // reports every value, also those the restore left as they were.
        void oldPluginReportsAfterEveryRestore (const Paths& paths, CheckReport& report)
        {
            Lv2Host host (paths.lv2Bundle, propertyPluginUri, sampleRate, maximumBlock);
            // One instance for both restores: the second brings the same state again, so no value
            // changes, and a plug-in that reported only changes would stay silent.
            Instance instance (host);

            for (auto restore : { "first", "second" })
            {
                // Cleared before the restore, so that the count below holds only what was reported
                // since.
                instance.forgetReportedParameters();
                report.check (instance.restoreState (goldenStateFile (paths, 1)), std::string ("the ") + restore + " restore of driven-x8");
                // The reports are collected from a run, so the count is taken after this one and
                // not straight after the restore.
                instance.render (makeSilence (maximumBlock));
                // The count is fixed at seven, so it has to follow when a parameter is added or
                // removed.
                report.check (instance.numReportedParameters() == 7, std::string ("the run after the ") + restore + " restore reports all seven values",
                              describe (instance.numReportedParameters(), " reported"));
            }
        }
    }

    // main puts these rows first in its table and starts a child process with a row's index, so
    // the list must come out the same on every call. The second text is what --only searches and
    // what the table prints.
    std::vector<Sequence> lv2Sequences()
    {
        return {
            { "LV2", "every legal order of instantiate, activate, run, deactivate and free", everyLegalOrder },
            { "LV2", "deactivate, then activate again: starts from silence (off, X4, X4 bypassed, X16, a switch under way)", reactivationStartsFromSilence },
            { "LV2", "activate, then connect and set the ports, render faster than real time (runs of 512 and of 1)", portsSetAfterActivation },
            { "LV2", "free-wheeling: a switch mid-render counts audio, not time", freeWheelingSwitchCountsAudio },
            { "LV2", "buffers moved between runs, in place, optional ports unconnected, runs of 0 to 512", buffersAndRunLengths },
            { "LV2", "a release 1.0 state restored into the port plug-in, saved and reloaded", oldStateSavedAndReloaded },
            { "LV2", "save, restore, save, restore across both plug-ins", statesAcrossBothPlugins },
            { "LV2", "a state the processor refuses (bad base64, bad length, wrong root, garbage)", refusedStatesChangeNothing },
            { "LV2", "release 1.0's plug-in reports every value after each restore", oldPluginReportsAfterEveryRestore },
        };
    }
}
