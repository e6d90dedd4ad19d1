/*
 * Restores stored plug-in states and compares their sound with that of an instance set to the same
 * values through the host's interfaces. restoreAndRender does the shared work: it builds a Pair
 * for each setting, waits once for all of them, renders both instances and hands the restored
 * one's output to a callback. checkGoldenStates uses that callback to compare with a render on
 * disk, captureGoldenStates to write one. Capturing must write the states first, because
 * restoreAndRender reads them back from the same folder.
 */
#include "Checks.h"

#include "AudioRendering.h"
#include "MemoryStream.h"
#include "ParameterSettings.h"
#include "support/GoldenStates.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace vst3check
{
    using namespace Steinberg;

    namespace
    {
        // The controller holds normalised values as doubles made from the processor's floats.
        constexpr double restoreTolerance = 1.0e-6;

        // Brings a setting's values into the form that targetsFor takes. They are plain values,
        // while checkRestoredValues compares normalised ones, so they can't be used there
        // directly.
        std::vector<PlainValue> plainValues (const GoldenStates::Setting& setting)
        {
            std::vector<PlainValue> values;

            for (auto& stored : setting.values)
                values.push_back ({ stored.id, stored.value });

            return values;
        }

        // The write call takes a non-const pointer, although it only reads from it, hence the
        // cast. Writing leaves the position behind the last byte, so whoever reads the stream has
        // to seek to its start first.
        IPtr<MemoryStream> streamOf (const std::vector<char>& bytes)
        {
            auto stream = owned (new MemoryStream());
            stream->write (const_cast<char*> (bytes.data()), static_cast<int32> (bytes.size()), nullptr);
            return stream;
        }

        // As a host restores a session: the component takes the stored bytes, then the controller
        // takes the same bytes as the component's state.
        void restore (PluginInstance& instance, const std::vector<char>& bytes, CheckReport& report, const std::string& what)
        {
            auto stream = streamOf (bytes);
            stream->seek (0, IBStream::kIBSeekSet, nullptr);
            report.check (instance.component().setState (stream) == kResultOk, what + ": the component restores the stored state",
                          describe (bytes.size(), " bytes"));
            // The component has moved the position by reading; without this second rewind the
            // controller would start where the component stopped.
            stream->seek (0, IBStream::kIBSeekSet, nullptr);
            const auto result = instance.controller().setComponentState (stream);
            report.check (controllerTakesState (result), what + ": the controller takes it with setComponentState", describe ("result ", result));
        }

        // Compares in the normalised range with an absolute tolerance. A stored 0.3 that passed
        // through a float comes back as about 0.300000012, which is off by 1.2e-8 and well within
        // the allowed 1e-6.
        void checkRestoredValues (PluginInstance& instance, const std::vector<Target>& targets, CheckReport& report, const std::string& what)
        {
            for (auto& target : targets)
            {
                const auto restored = instance.controller().getParamNormalized (target.id);
                report.check (std::abs (restored - target.value) <= restoreTolerance,
                              what + ": \"" + target.title + "\" is restored to the stored value",
                              describe ("normalised ", restored, ", stored ", target.value));
            }
        }

        // A restored instance and, beside it, one the host set to the same values.
        struct Pair
        {
            // Not owned: it points at an entry of GoldenStates::settings, which has to outlive the
            // pair.
            const GoldenStates::Setting* setting;
            std::unique_ptr<PluginInstance> restored, reference;
            // Declared after the instances so that they are destroyed before them, since each
            // session was made from its instance's component and processor.
            std::unique_ptr<ProcessingSession> restoredSession, referenceSession;
        };

        // Brings both instances to the same setting by different routes, one through the stored
        // bytes and one through the host's interfaces, and opens a session on each. Returns
        // nothing when either instance can't be created; the other one is then destroyed with the
        // pair.
        std::unique_ptr<Pair> restorePair (const GoldenStates::Setting& setting, const std::vector<char>& state, IPluginFactory& factory,
                                           const ClassId& componentClass, const HostParameters& parameters, HostApplication& host,
                                           CheckReport& report)
        {
            const std::string what = setting.name;
            auto pair = std::make_unique<Pair>();
            pair->setting = &setting;
            pair->restored = PluginInstance::create (factory, componentClass.data(), host, report, what + " restored");
            pair->reference = PluginInstance::create (factory, componentClass.data(), host, report, what + " set by the host");

            if (pair->restored == nullptr || pair->reference == nullptr)
                return {};

            // One list of targets serves both sides: the restored values are checked against it
            // and the reference is set from it, so the two can't be measured against different
            // values.
            const auto targets = targetsFor (plainValues (setting), parameters, report, what);
            restore (*pair->restored, state, report, what);
            checkRestoredValues (*pair->restored, targets, report, what);
            apply (*pair->reference, targets, GoldenStates::sampleRate, GoldenStates::blockSize, report, what + " set by the host");

            // The sessions open only after both instances have their values. They stay open
            // through the wait in restoreAndRender until finish stops them.
            pair->restoredSession = std::make_unique<ProcessingSession> (pair->restored->component(), pair->restored->processor(),
                                                                         GoldenStates::sampleRate, GoldenStates::blockSize, report, what + " restored");
            pair->referenceSession = std::make_unique<ProcessingSession> (pair->reference->component(), pair->reference->processor(),
                                                                          GoldenStates::sampleRate, GoldenStates::blockSize, report, what + " set by the host");
            return pair;
        }

        // Both instances of a pair go through here, so signal, block size and rate are the same
        // and their outputs can be compared sample by sample.
        Rendering renderTestSignal (PluginInstance& instance)
        {
            return render (instance.processor(), GoldenStates::makeTestSignal(), { GoldenStates::blockSize }, GoldenStates::sampleRate);
        }

        // The order matters: VST 3 wants a component deactivated before it is terminated, so both
        // sessions stop first.
        void finish (Pair& pair, CheckReport& report)
        {
            pair.restoredSession->stop();
            pair.referenceSession->stop();
            pair.restored->terminate (report);
            pair.reference->terminate (report);
        }

        // Restores every setting's state from the folder, lets the switch sequences that the restores
        // start run out, and hands each pair's renders of the test signal to the given check.
        template <class CheckRenders>
        void restoreAndRender (const std::string& folder, IPluginFactory& factory, const ClassId& componentClass,
                               const HostParameters& parameters, HostApplication& host, CheckReport& report, CheckRenders&& checkRenders)
        {
            // All pairs are built before the first render and kept alive here, so a single wait
            // covers every setting instead of one wait for each.
            std::vector<std::unique_ptr<Pair>> pairs;

            for (auto& setting : GoldenStates::settings)
            {
                const auto path = folder + "/" + GoldenStates::vst3StateFile (setting);
                const auto state = GoldenStates::readFile (path);

                // An unreadable or empty state fails only its own setting, and the loop goes on.
                // Past this point the optional holds a value, so it can be dereferenced below.
                if (! report.check (state.has_value() && ! state->empty(), std::string (setting.name) + ": the stored state can be read", path))
                    continue;

                if (auto pair = restorePair (setting, *state, factory, componentClass, parameters, host, report))
                    pairs.push_back (std::move (pair));
            }

            // Has to stay between restoring and rendering: a render taken while an instance is
            // still switching could differ from its partner's for that reason alone.
            std::this_thread::sleep_for (std::chrono::milliseconds (GoldenStates::switchSettleMilliseconds));

            for (auto& pair : pairs)
            {
                const std::string what = pair->setting->name;
                const auto restored = renderTestSignal (*pair->restored);
                const auto reference = renderTestSignal (*pair->reference);
                report.check (restored.everyCallSucceeded && reference.everyCallSucceeded && isFinite (restored.output),
                              what + ": both render the test signal");
                // Exact equality, with no tolerance, because both renders come from the same build
                // and the same signal. The difference in dB is only there to explain a failure.
                report.check (restored.output == reference.output,
                              what + ": the restored instance renders exactly what the one set by the host renders",
                              describe ("difference ", GoldenStates::relativeDifferenceDb (restored.output, reference.output), " dB"));
                // Called whether or not the checks above passed, and only with the output of the
                // restored instance.
                checkRenders (*pair->setting, restored.output);
                finish (*pair, report);
            }
        }
    }

    void checkGoldenStates (const std::string& folder, IPluginFactory& factory, const ClassId& componentClass,
                            const HostParameters& parameters, HostApplication& host, CheckReport& report)
    {
        restoreAndRender (folder, factory, componentClass, parameters, host, report,
                          [&] (const GoldenStates::Setting& setting, const GoldenStates::Signal& output) {
                              const auto path = folder + "/" + GoldenStates::renderFile (setting);
                              const auto release = GoldenStates::readRender (path);

                              // A missing render fails this setting and ends only its comparison;
                              // the return leaves the callback, not the loop over the pairs.
                              if (! report.check (release.has_value(), std::string (setting.name) + ": the release's render can be read", path))
                                  return;

                              const auto difference = GoldenStates::relativeDifferenceDb (output, *release);
                              // In dB a lower number means a closer match, so the limit is an
                              // upper bound. Unlike the two instances above, a stored render is
                              // allowed to differ a little.
                              report.check (difference <= GoldenStates::releaseAgreementDb,
                                            std::string (setting.name) + ": the render matches the one of release " + GoldenStates::capturedRelease,
                                            describe ("difference ", difference, " dB relative to its RMS, allowed ", GoldenStates::releaseAgreementDb));
                          });
    }

    // Works in two passes: the first stores the state of each setting, the second renders from
    // instances that were restored from those files.
    void captureGoldenStates (const std::string& folder, IPluginFactory& factory, const ClassId& componentClass,
                              const HostParameters& parameters, HostApplication& host, CheckReport& report)
    {
        for (auto& setting : GoldenStates::settings)
        {
            const std::string what = std::string ("capture ") + setting.name;
            auto instance = PluginInstance::create (factory, componentClass.data(), host, report, what);

            if (instance == nullptr)
                continue;

            const auto targets = targetsFor (plainValues (setting), parameters, report, what);
            // The values must be in place before getState below, or the stored state would not be
            // that of the setting.
            apply (*instance, targets, GoldenStates::sampleRate, GoldenStates::blockSize, report, what);

            auto component = owned (new MemoryStream());
            report.check (instance->component().getState (component) == kResultOk && ! component->getData().empty(),
                          what + ": the component stores its state", describe (component->getData().size(), " bytes"));
            // The name must be built as in restoreAndRender, which looks for the state under the
            // same path in the second pass.
            report.check (GoldenStates::writeFile (folder + "/" + GoldenStates::vst3StateFile (setting), component->getData()),
                          what + ": the state is written");

            // A host stores the controller's own state beside the component's; this plug-in has none.
            auto controller = owned (new MemoryStream());
            // The result is left aside because only the stream counts: a controller may decline
            // the call as long as it writes nothing.
            instance->controller().getState (controller);
            report.check (controller->getData().empty(), what + ": the controller stores nothing of its own",
                          describe (controller->getData().size(), " bytes"));

            instance->terminate (report);
        }

        // The renders come from restored instances rather than from those that produced the
        // states, so they take the same route as in checkGoldenStates. The comparison with the
        // reference instance runs here as well.
        restoreAndRender (folder, factory, componentClass, parameters, host, report,
                          [&] (const GoldenStates::Setting& setting, const GoldenStates::Signal& output) {
                              report.check (GoldenStates::writeFile (folder + "/" + GoldenStates::renderFile (setting), GoldenStates::renderBytes (output)),
                                            std::string (setting.name) + ": the render is written");
                          });
    }
}
