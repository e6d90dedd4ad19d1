/*
 * Compares the parameters that a plug-in's controller lists with a table of expected ones and
 * reports the outcome as checks. checkParameters first walks the controller's list, tests the
 * rules common to all parameters and files them by title, with the bypass kept apart. It then
 * looks up each expected name in that map, so the order of the controller's list does not matter,
 * and tests default, steps, conversions and texts. The map is returned so that later code can turn
 * titles into IDs.
 */
#include "Checks.h"

#include "VstStrings.h"
#include "support/ExpectedParameters.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace vst3check
{
    using namespace Steinberg;
    using Vst::ParameterInfo;

    namespace
    {
        // VST3 keeps the top bit of a parameter ID for the host's own use.
        constexpr Vst::ParamID highestPluginParamId = 0x7fffffff;

        constexpr double conversionTolerance = 1.0e-9;
        // Also the slack that checkTexts adds to a step, and thus all the deviation a two-state
        // parameter is allowed.
        constexpr double defaultTolerance = 1.0e-6;
        const std::vector<double> probeValues { 0.0, 0.1, 0.3, 0.5, 0.71, 0.9, 1.0 };
        const std::vector<double> twoStateValues { 0.0, 1.0 };

        // Such a parameter has no values besides its ends, so its texts are probed at 0 and 1
        // only: 0.3 would have no text of its own to come back from.
        bool isTwoState (const ExpectedParameter& expected)
        {
            return expected.step == 1.0f && expected.minimum == 0.0f && expected.maximum == 1.0f;
        }

        // A linear mapping: in a range of -12 to 12, the value 6 gives 18 / 24 = 0.75. The maximum
        // must differ from the minimum.
        double normalised (const ExpectedParameter& expected, double value)
        {
            return (value - expected.minimum) / (expected.maximum - expected.minimum);
        }

        // The result code goes out through answered, so that a caller can tell a refused call from
        // an empty text.
        std::string textAt (Vst::IEditController& controller, Vst::ParamID id, double value, bool& answered)
        {
            Vst::String128 text {};
            answered = controller.getParamStringByValue (id, value, text) == kResultOk;
            return toAscii (text);
        }

        void checkConversions (Vst::IEditController& controller, Vst::ParamID id, const std::string& title, CheckReport& report)
        {
            // Only the largest deviation is kept, so a parameter gives one result for all probes
            // together.
            double worst = 0.0;

            for (auto value : probeValues)
                worst = std::max (worst, std::abs (controller.plainParamToNormalized (id, controller.normalizedParamToPlain (id, value)) - value));

            report.check (worst <= conversionTolerance, title + ": normalised -> plain -> normalised gives the value back",
                          describe ("worst difference ", worst));
            // A reversed scale such as plain = 1 - value would pass the round trip, so the
            // direction is tested separately, by comparing the two ends.
            report.check (controller.normalizedParamToPlain (id, 0.0) < controller.normalizedParamToPlain (id, 1.0),
                          title + ": plain values rise with the normalised value");
        }

        // Text and back must land within one step of the value it came from.
        void checkTexts (Vst::IEditController& controller, Vst::ParamID id, const std::string& title, const std::vector<double>& values,
                         double normalisedStep, CheckReport& report)
        {
            bool everyAnswer = true;
            double worst = 0.0;
            std::string worstText;

            for (auto value : values)
            {
                bool answered = false;
                auto text = textAt (controller, id, value, answered);
                Vst::String128 utf16 {};
                copyToUtf16 (text, utf16, 128);
                // Lies outside [0, 1], so when no text is parsed the difference is at least 1 and
                // cannot pass for a match.
                Vst::ParamValue parsed = -1.0;
                everyAnswer = everyAnswer && answered && ! text.empty()
                    && controller.getParamValueByString (id, utf16, parsed) == kResultOk;

                // With >= the first value records its text even at a difference of 0, so the
                // message below has a text to quote.
                if (std::abs (parsed - value) >= worst)
                {
                    worst = std::abs (parsed - value);
                    worstText = text;
                }
            }

            report.check (everyAnswer, title + ": every value has a text, and every text a value");
            // For a range of 0 to 100 in steps of 1 the normalised step is 0.01, so 0.71 may come
            // back as 0.70 or 0.72. Two-state parameters pass a step of 0 and must come back to
            // the same end.
            report.check (worst <= normalisedStep + defaultTolerance, title + ": value -> text -> value stays within one step",
                          describe ("worst difference ", worst, " at \"", worstText, "\", step ", normalisedStep));
        }

        void checkExpected (Vst::IEditController& controller, const ExpectedParameter& expected, const ParameterInfo& info,
                            CheckReport& report)
        {
            const std::string title = expected.name;
            const auto expectedDefault = normalised (expected, expected.defaultValue);

            report.check (std::abs (info.defaultNormalizedValue - expectedDefault) <= defaultTolerance,
                          title + ": default is " + describe (expected.defaultValue),
                          describe ("normalised ", info.defaultNormalizedValue, ", expected ", expectedDefault));
            // Holds only while nothing has changed the controller's values, so this has to run
            // before any check that sets parameters on the same instance.
            report.check (std::abs (controller.getParamNormalized (info.id) - info.defaultNormalizedValue) <= defaultTolerance,
                          title + ": a new instance holds the default");

            // Rounding matters here: a quotient of 9.9999 from inexact division means 10 steps,
            // where truncation would give 9.
            const auto numSteps = static_cast<int32> (std::lround ((expected.maximum - expected.minimum) / expected.step));

            // VST3 counts steps and not states: a switch has 1, a range of 0 to 10 in steps of 1
            // has 10 for its 11 values, and 0 means continuous.
            if (isTwoState (expected))
                report.check (info.stepCount == 1, title + ": two states (stepCount 1)", describe ("got ", info.stepCount));
            else
                report.check (info.stepCount == 0 || info.stepCount == numSteps, title + ": continuous, or counted in its steps",
                              describe ("stepCount ", info.stepCount, ", steps of the range ", numSteps));

            checkConversions (controller, info.id, title, report);
            if (isTwoState (expected))
                checkTexts (controller, info.id, title, twoStateValues, 0.0, report);
            else
                checkTexts (controller, info.id, title, probeValues, expected.step / (expected.maximum - expected.minimum), report);

            // The texts of a two-state parameter may be words, so only the others have their end
            // texts read as numbers.
            if (! isTwoState (expected))
            {
                bool atMinimum = false, atMaximum = false;
                const auto minimumText = textAt (controller, info.id, 0.0, atMinimum);
                const auto maximumText = textAt (controller, info.id, 1.0, atMaximum);
                // strtod reads the leading number and ignores a unit after it, so "-12.0 dB" gives
                // -12. With a step of 0.1 the number must be less than 0.05 away from the expected
                // end.
                const auto tolerance = expected.step / 2.0;
                report.check (atMinimum && atMaximum && std::abs (std::strtod (minimumText.c_str(), nullptr) - expected.minimum) < tolerance
                                  && std::abs (std::strtod (maximumText.c_str(), nullptr) - expected.maximum) < tolerance,
                              title + ": its texts span " + describe (expected.minimum, " to ", expected.maximum),
                              describe ("\"", minimumText, "\" to \"", maximumText, "\""));
            }
        }

        // The bypass has no entry in the table of expected parameters, so its requirements are
        // written out here.
        void checkBypass (Vst::IEditController& controller, const ParameterInfo& info, CheckReport& report)
        {
            const auto title = "bypass \"" + toAscii (info.title) + "\"";
            report.check (info.stepCount == 1, title + ": two states (stepCount 1)", describe ("got ", info.stepCount));
            report.check (info.defaultNormalizedValue == 0.0, title + ": off by default");
            checkTexts (controller, info.id, title, twoStateValues, 0.0, report);
        }
    }

    // The bypass is never found here, whatever its title, because checkParameters stores its ID in
    // a field of its own.
    std::optional<Vst::ParamID> HostParameters::idOf (const std::string& title) const
    {
        const auto found = byTitle.find (title);
        return found != byTitle.end() ? std::optional<Vst::ParamID> (found->second.id) : std::nullopt;
    }

    HostParameters checkParameters (PluginInstance& instance, CheckReport& report)
    {
        auto& controller = instance.controller();
        HostParameters result;
        const auto count = controller.getParameterCount();

        // The plug-in's own parameters and the bypass that the host sees besides them.
        report.check (count == static_cast<int32> (expectedParameters.size()) + 1,
                      describe ("the controller lists ", expectedParameters.size(), " parameters and a bypass"), describe ("counted ", count));

        std::set<Vst::ParamID> ids;
        int numBypass = 0;

        for (int32 index = 0; index < count; ++index)
        {
            ParameterInfo info {};

            // A parameter that gives no info is skipped, and if it is an expected one it fails
            // again below as not listed.
            if (! report.check (controller.getParameterInfo (index, info) == kResultOk, describe ("getParameterInfo answers for parameter ", index)))
                continue;

            const auto title = toAscii (info.title);
            const auto label = describe ("parameter ", index, " \"", title, "\"");
            report.check (! title.empty(), label + ": has a title");
            // The insertion comes first in the condition, so an ID above the limit is recorded too
            // and a repetition of it is noticed.
            report.check (ids.insert (info.id).second && info.id <= highestPluginParamId, label + ": its ID is unique and below 2^31",
                          describe ("ID ", info.id));
            report.check (info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0, label + ": its default lies in [0, 1]",
                          describe ("default ", info.defaultNormalizedValue));
            report.check (info.stepCount >= 0, label + ": its stepCount is not negative", describe ("stepCount ", info.stepCount));
            report.check ((info.flags & ParameterInfo::kCanAutomate) != 0 && (info.flags & ParameterInfo::kIsReadOnly) == 0,
                          label + ": automatable and not read-only", describe ("flags ", info.flags));

            if ((info.flags & ParameterInfo::kIsBypass) != 0)
            {
                ++numBypass;
                // If several parameters carry the flag, the last one is kept and the count after
                // the loop fails.
                result.bypass = info.id;
                checkBypass (controller, info, report);
            }
            else
            {
                // emplace keeps the first parameter of a title; a later one with the same title
                // fails the check and stays out of the map.
                report.check (result.byTitle.emplace (title, info).second, label + ": no other parameter has its title");
            }
        }

        report.check (numBypass == 1, "exactly one parameter is flagged as bypass", describe ("found ", numBypass));

        for (auto& expected : expectedParameters)
        {
            const auto found = result.byTitle.find (expected.name);

            // The check is also the guard: without an entry there is no info to compare, and the
            // remaining expected parameters are still examined.
            if (report.check (found != result.byTitle.end(), std::string ("the parameter \"") + expected.name + "\" is listed"))
                checkExpected (controller, expected, found->second, report);
        }

        return result;
    }
}
