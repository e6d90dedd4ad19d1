#pragma once

#include "vst3check/CheckReport.h"
#include "vst3check/Checks.h"
#include "vst3check/HostContext.h"
#include "vst3check/PluginInstance.h"
#include "vst3check/PluginModule.h"

#include <iostream>
#include <sstream>
#include <string>

namespace QuietVst3Instance
{
    // Loads the bundle's module with the tests' VST3 host and makes one instance of its effect, the
    // checks' report kept quiet unless a step fails. setUp (instance), still under the quiet report,
    // says whether the instance is fit for the tool (else the report and unfitReason are printed);
    // run (instance) then gives the tool's exit code. The instance is terminated and the module
    // left in every case.
    template <typename SetUp, typename Run>
    int run (const std::string& bundle, const char* tool, const char* unfitReason, SetUp&& setUp, Run&& runWith)
    {
        std::string error;
        const auto binary = vst3check::PluginModule::findBinary (bundle, error);
        vst3check::PluginModule module (binary);

        if (binary.empty() || ! module.isLoaded() || ! module.enter())
        {
            std::cerr << tool << ": cannot load " << bundle << " " << error << module.getLoadError() << "\n";
            return 1;
        }

        auto exitCode = 1;

        {
            std::ostringstream quiet;
            auto* previous = std::cout.rdbuf (quiet.rdbuf());
            vst3check::CheckReport report;
            auto factory = Steinberg::owned (module.getFactory());
            const auto classes = vst3check::checkFactory (*factory, report);
            auto host = Steinberg::owned (new vst3check::HostApplication());
            auto instance = classes.has_value() ? vst3check::PluginInstance::create (*factory, classes->effect.data(), *host, report, "instance")
                                                : nullptr;
            const auto fit = instance != nullptr && setUp (*instance);
            std::cout.rdbuf (previous);

            if (! fit)
                std::cerr << quiet.str() << tool << ": " << unfitReason << "\n";
            else
                exitCode = runWith (*instance);

            if (instance != nullptr)
            {
                std::cout.rdbuf (quiet.rdbuf());
                instance->terminate (report);
                std::cout.rdbuf (previous);
            }
        }

        module.exit();
        return exitCode;
    }
}
