/*
 * Sends parameter values through the plug-in's saved state and checks that they survive. The given
 * instance is set away from its defaults and saved, then a second instance of the same class is
 * created and restored in a host's order: the component, the controller from the component's
 * state, and last the controller's own state. The restored values are compared, the state is saved
 * again and matched byte for byte, and an activation shows whether the processor took the
 * oversampling too.
 */
#include "Checks.h"

#include "AudioRendering.h"
#include "MemoryStream.h"
#include "ParameterSettings.h"
#include "state/ParameterIDs.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vst3check
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;

    namespace
    {
        constexpr double checkRate = 48000.0;
        constexpr int maximumBlock = 512;
        // In normalised units, where a parameter's whole range is 1. It works both ways: a
        // restored value must lie this close to the saved one and further than this from the
        // default.
        constexpr double restoreTolerance = 1.0e-6;

        // Every parameter away from its default, each on one of its steps; X8 oversampling.
        const std::vector<PlainValue> savedSetting {
            { ParameterIDs::input, 3.0f },
            { ParameterIDs::saturation, 6.0f },
            { ParameterIDs::intensity, 80.0f },
            { ParameterIDs::output, -2.0f },
            { ParameterIDs::color, 2.0f },
            { ParameterIDs::gainCompensation, 1.0f },
            { ParameterIDs::oversampling, 3.0f },
        };

        // A controller need not keep a state of its own, and one without it answers
        // kNotImplemented.
        bool acceptedOrUnimplemented (tresult result)
        {
            return result == kResultOk || result == kNotImplemented;
        }

        void checkRestoredValues (PluginInstance& original, PluginInstance& fresh, const std::vector<Target>& targets, CheckReport& report)
        {
            for (auto& target : targets)
            {
                const auto restored = fresh.controller().getParamNormalized (target.id);
                const auto saved = original.controller().getParamNormalized (target.id);
                // Comparing with the default catches a controller that ignored the state, and
                // comparing with the value set catches an original that never took it.
                report.check (std::abs (restored - target.value) <= restoreTolerance && std::abs (restored - saved) <= restoreTolerance
                                  && std::abs (restored - target.defaultValue) > restoreTolerance,
                              "state: the restored controller holds the saved \"" + target.title + "\"",
                              describe ("restored ", restored, ", saved ", saved, ", set ", target.value));
            }
        }
    }

    void checkState (PluginInstance& instance, const HostParameters& parameters, IPluginFactory& factory,
                     const ClassId& componentClass, HostApplication& host, CheckReport& report)
    {
        const auto targets = targetsFor (savedSetting, parameters, report, "state");
        apply (instance, targets, checkRate, maximumBlock, report, "state");

        auto saved = owned (new MemoryStream());
        const auto savedResult = instance.component().getState (saved);
        report.check (savedResult == kResultOk && ! saved->getData().empty(), "state: the component saves its state",
                      describe (saved->getData().size(), " bytes"));
        auto controllerSaved = owned (new MemoryStream());
        report.check (acceptedOrUnimplemented (instance.controller().getState (controllerSaved)), "state: the controller saves its own state");

        auto fresh = PluginInstance::create (factory, componentClass.data(), host, report, "fresh instance");

        // The creation has already reported the step that failed, and nothing below works without
        // a second instance.
        if (fresh == nullptr)
            return;

        // Writing left the position at the end, where a reader would find no bytes. Each later use
        // of a stream needs the same rewind, because reading moves the position as well.
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        report.check (fresh->component().setState (saved) == kResultOk, "state: the fresh component restores the saved state");
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        const auto componentStateResult = fresh->controller().setComponentState (saved);
        report.check (controllerTakesState (componentStateResult), "state: the fresh controller takes it with setComponentState",
                      describe ("result ", componentStateResult));
        controllerSaved->seek (0, IBStream::kIBSeekSet, nullptr);
        report.check (acceptedOrUnimplemented (fresh->controller().setState (controllerSaved)), "state: the fresh controller restores its own state");

        checkRestoredValues (instance, *fresh, targets, report);

        auto resaved = owned (new MemoryStream());
        const auto resavedResult = fresh->component().getState (resaved);
        // Shows that the component itself holds the values, which the controller's answers alone
        // cannot prove. It requires that equal settings give equal bytes.
        report.check (resavedResult == kResultOk && resaved->getData() == saved->getData(),
                      "state: the restored component saves the very same state",
                      describe (resaved->getData().size(), " bytes against ", saved->getData().size()));

        {
            ProcessingSession session (fresh->component(), fresh->processor(), checkRate, maximumBlock, report, "restored X8");
            // At the defaults the latency is zero, so a positive one can only come from the
            // restored oversampling.
            report.check (fresh->processor().getLatencySamples() > 0, "restored X8: activation reports the oversampler's latency",
                          describe ("latency ", fresh->processor().getLatencySamples()));
            session.stop();
        }

        // Only the instance created here is torn down; the one passed in stays with the caller,
        // still at the saved setting.
        fresh->terminate (report);
    }
}
