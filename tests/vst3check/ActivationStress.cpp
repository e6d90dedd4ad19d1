/*
 * Keeps flipping the oversampling parameter and toggling activation until the given time is up,
 * each round moving the toggle to another moment after the flip. A round flushes the change,
 * sleeps, deactivates and reactivates, then renders one block to see whether the audio is still
 * finite. Failures gather in two flags that are reported once after the loop, so a bad round does
 * not end the run.
 */
#include "Checks.h"

#include "AudioRendering.h"
#include "ParameterChanges.h"
#include "support/ExpectedParameters.h"

#include <chrono>
#include <thread>

namespace vst3check
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;

    namespace
    {
        constexpr double stressRate = 48000.0;
        constexpr int stressBlock = 512;

        // After a change of the oversampling choice the plug-in re-prepares itself on its own
        // message thread about 100 ms later; the host's activations are swept across that moment.
        constexpr auto earliestActivation = std::chrono::microseconds (95000);
        constexpr long activationSweepMicroseconds = 15000;
        // The added delay grows by this step each round and wraps within the sweep: round 37 adds
        // 14689 microseconds, round 38 adds 15086 % 15000 = 86. The step shares no factor with the
        // sweep, so later passes land between the moments of earlier ones.
        constexpr long sweepStepMicroseconds = 397;
    }

    void checkActivationDuringSwitch (PluginInstance& instance, const HostParameters& parameters, double seconds, CheckReport& report)
    {
        const auto oversampling = parameters.idOf (findExpectedParameter (ParameterIDs::oversampling)->name);

        if (! report.check (oversampling.has_value(), "activation stress: the parameter \"oversamplingrate\" is listed"))
            return;

        Vst::ProcessSetup setup { kRealtime, kSample32, stressBlock, stressRate };
        report.check (instance.processor().setupProcessing (setup) == kResultOk, "activation stress: setupProcessing accepts the setup");

        const auto block = makeSine (2, stressBlock, stressRate, 1000.0, 0.5f);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        auto everyCallSucceeded = instance.component().setActive (true) == kResultOk;
        auto finite = true;
        long attempts = 0;

        while (std::chrono::steady_clock::now() < deadline)
        {
            auto change = owned (new ParameterChanges());
            // Opposite ends of the normalised range alternate, so each round after the first asks
            // for a different value than the one before.
            change->set (*oversampling, attempts % 2 == 0 ? 1.0 : 0.0);
            // The call stands left of && so that it is made even after an earlier failure; the
            // flag then stays false.
            everyCallSucceeded = flushParameters (instance.processor(), change) == kResultOk && everyCallSucceeded;

            std::this_thread::sleep_for (earliestActivation + std::chrono::microseconds ((attempts * sweepStepMicroseconds) % activationSweepMicroseconds));

            everyCallSucceeded = instance.component().setActive (false) == kResultOk && everyCallSucceeded;
            everyCallSucceeded = instance.component().setActive (true) == kResultOk && everyCallSucceeded;

            const auto rendering = render (instance.processor(), block, { stressBlock }, stressRate);
            everyCallSucceeded = rendering.everyCallSucceeded && everyCallSucceeded;
            finite = finite && isFinite (rendering.output);
            ++attempts;
        }

        report.check (everyCallSucceeded && finite, "activation stress: the host re-activates while the plug-in re-prepares itself",
                      describe (attempts, " activations, every call succeeded: ", everyCallSucceeded ? "yes" : "no",
                                ", output finite: ", finite ? "yes" : "no"));
        report.check (instance.component().setActive (false) == kResultOk, "activation stress: setActive (false)");
    }
}
