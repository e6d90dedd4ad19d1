/*
 * Converts plain values to normalised targets and sets a plug-in to them. targetsFor takes title
 * and range from the expected table and the VST3 ID from the controller's list. apply then
 * delivers the targets twice, to the processor with one rendered block and to the controller by
 * direct calls.
 */
#include "ParameterSettings.h"

#include "AudioRendering.h"
#include "ParameterChanges.h"
#include "support/ExpectedParameters.h"

namespace vst3check
{
    using namespace Steinberg;

    std::vector<Target> targetsFor (const std::vector<PlainValue>& values, const HostParameters& parameters,
                                    CheckReport& report, const std::string& what)
    {
        std::vector<Target> targets;

        for (auto& plain : values)
        {
            const auto* expected = findExpectedParameter (plain.id);
            // An ID missing from the table gives the same end iterator as a title the controller
            // does not list, so one check handles both.
            const auto found = expected != nullptr ? parameters.byTitle.find (expected->name) : parameters.byTitle.end();

            if (! report.check (found != parameters.byTitle.end(), what + ": the parameter \"" + plain.id + "\" can be set"))
                continue;

            // The mapping is linear: 25 in a range of 0 to 100 becomes 0.25.
            targets.push_back ({ expected->name, found->second.id,
                                 (plain.value - expected->minimum) / static_cast<double> (expected->maximum - expected->minimum),
                                 found->second.defaultNormalizedValue });
        }

        return targets;
    }

    void apply (PluginInstance& instance, const std::vector<Target>& targets, double sampleRate, int maximumBlockSize,
                CheckReport& report, const std::string& what)
    {
        auto changes = owned (new ParameterChanges());

        for (auto& target : targets)
            changes->set (target.id, target.value);

        ProcessingSession session (instance.component(), instance.processor(), sampleRate, maximumBlockSize, report, what);

        // The silent block is there only to carry the changes. If the session did not start, it is
        // skipped and the controller still gets its values.
        if (session.isRunning())
            report.check (render (instance.processor(), makeSilence (2, maximumBlockSize), { maximumBlockSize }, sampleRate, changes).everyCallSucceeded,
                          what + ": a process call takes the changes");

        session.stop();

        for (auto& target : targets)
            instance.controller().setParamNormalized (target.id, target.value);
    }
}
