// Loads a built VST3 bundle the way a Linux host does, through the plain VST3 interfaces, and checks
// what it promises: factory and classes, buses, processing, parameters, state and teardown. Prints
// one line per check; exits with 0 when every check passes, 1 when one fails, 2 on bad arguments.
#include "CheckReport.h"
#include "Checks.h"
#include "HostContext.h"
#include "PluginInstance.h"
#include "PluginModule.h"

#include <iostream>

namespace
{
    using namespace vst3check;

    // Hosts load and unload a module many times in one process; twice shows what survives it.
    constexpr int numRounds = 2;

    void checkInstance (Steinberg::IPluginFactory& factory, const ClassId& componentClass, CheckReport& report)
    {
        auto host = Steinberg::owned (new HostApplication());
        auto instance = PluginInstance::create (factory, componentClass.data(), *host, report, "instance");

        if (instance == nullptr)
            return;

        const auto parameters = checkParameters (*instance, report);
        checkBuses (*instance, report);
        checkProcessing (*instance, parameters, report);
        checkState (*instance, parameters, factory, componentClass, *host, report);
        instance->terminate (report);
    }

    void checkRound (const std::string& binary, CheckReport& report)
    {
        PluginModule module (binary);

        if (! report.check (module.isLoaded(), "the binary loads", module.getLoadError())
            || ! report.check (module.hasEntryPoints(), "the binary exports ModuleEntry, ModuleExit and GetPluginFactory"))
            return;

        if (! report.check (module.enter(), "ModuleEntry succeeds"))
            return;

        {
            auto factory = Steinberg::owned (module.getFactory());

            if (report.check (factory != nullptr, "GetPluginFactory returns a factory"))
                if (const auto componentClass = checkFactory (*factory, report))
                    checkInstance (*factory, *componentClass, report);
        }

        report.check (module.exit(), "ModuleExit succeeds once every object is released");
        module.unload();
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <path to a .vst3 bundle>\n";
        return 2;
    }

    std::string error;
    const auto binary = PluginModule::findBinary (argv[1], error);

    if (binary.empty())
    {
        std::cerr << "error: " << error << "\n";
        return 2;
    }

    CheckReport report;

    for (int round = 1; round <= numRounds; ++round)
    {
        report.setContext ("round " + std::to_string (round));
        checkRound (binary, report);
    }

    report.setContext ({});
    std::cout << report.getNumChecks() << " checks, " << report.getNumFailures() << " failed\n";
    return report.getNumFailures() == 0 ? 0 : 1;
}
