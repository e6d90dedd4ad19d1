/*
 * Sorts the parameters that a VST3 controller lists into the bypass, the oversampling choice and
 * the remaining controls, or looks one up by its title. Both searches ask the controller for each
 * index and skip those it gives no information for.
 */
#include "Vst3Automation.h"

#include "state/ParameterIDs.h"
#include "support/ExpectedParameters.h"

#include <string>

using namespace Steinberg;

namespace
{
    // Narrows the zero-terminated UTF-16 title unit by unit, which keeps ASCII titles intact and
    // no others.
    std::string titleOf (const Vst::ParameterInfo& info)
    {
        std::string title;

        for (auto* c = info.title; *c != 0; ++c)
            title += static_cast<char> (*c);

        return title;
    }
}

Vst3Automation Vst3Automation::find (Vst::IEditController& controller)
{
    Vst3Automation automation;
    const std::string oversamplingTitle = findExpectedParameter (ParameterIDs::oversampling)->name;

    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller.getParameterInfo (i, info) != kResultOk)
            continue;

        const auto title = titleOf (info);

        // The order matters: the bypass and the oversampling choice are taken out first, so
        // neither lands among the controls, whatever its automation flags say.
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            automation.bypass = info.id;
        else if (title == oversamplingTitle)
            automation.oversampling = info.id;
        else if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0 && (info.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
            automation.controls.push_back (info.id);
    }

    return automation;
}

std::optional<Vst::ParamID> Vst3Automation::findTitled (Vst::IEditController& controller, const std::string& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller.getParameterInfo (i, info) == kResultOk && titleOf (info) == title)
            return info.id;
    }

    return std::nullopt;
}
