// Loads a built VST3 bundle the way a Linux host does, through the plain VST3 interfaces, and checks
// what it promises: factory and classes, buses, processing, parameters, state and teardown. With
// --activation-stress it instead re-activates one instance for that many seconds while the plug-in
// re-prepares itself; with --golden-states it restores the golden states in that folder and checks
// their parameters and audio, and --capture-golden-states writes them there from the bundle (a
// release's, once). Prints one line per check; exits with 0 when every check passes, 1 when one
// fails, 2 on bad arguments.
#include "CheckReport.h"
#include "Checks.h"
#include "HostContext.h"
#include "PluginInstance.h"
#include "PluginModule.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace
{
    using namespace vst3check;

    // Hosts load and unload a module many times in one process; twice shows what survives it.
    constexpr int numRounds = 2;

    constexpr const char* stressOption = "--activation-stress";
    // Ten minutes; a longer run is refused as a bad argument.
    constexpr double longestStressSeconds = 600.0;
    constexpr const char* goldenOption = "--golden-states";
    constexpr const char* captureOption = "--capture-golden-states";

    using InstanceChecks = std::function<void (PluginInstance&, const HostParameters&, Steinberg::IPluginFactory&,
                                               const FactoryClasses&, HostApplication&, CheckReport&)>;

    // The state check stands last because it leaves the instance away from its defaults, which the
    // processing checks rely on.
    void checkEverything (PluginInstance& instance, const HostParameters& parameters, Steinberg::IPluginFactory& factory,
                          const FactoryClasses& classes, HostApplication& host, CheckReport& report)
    {
        checkBuses (instance, report);
        checkProcessing (instance, parameters, report);
        checkState (instance, parameters, factory, classes.effect, host, report);
    }

    // The frame shared by all modes: it creates the instance, reads its parameters, hands both to
    // the given checks and tears the instance down.
    void checkInstance (Steinberg::IPluginFactory& factory, const FactoryClasses& classes, const InstanceChecks& checks, CheckReport& report)
    {
        // Declared before the instance and so destroyed after it, which keeps the host object
        // alive through the whole teardown.
        auto host = Steinberg::owned (new HostApplication());
        auto instance = PluginInstance::create (factory, classes.effect.data(), *host, report, "instance");

        if (instance == nullptr)
            return;

        // A host creates the controller from the class id the component names, so the factory has
        // to offer that class.
        report.check (std::find (classes.controllers.begin(), classes.controllers.end(), instance->getControllerClass()) != classes.controllers.end(),
                      "the component's controller class is the factory's controller class");

        // Runs in every mode, because its result gives the checks the parameter ids they work
        // with.
        const auto parameters = checkParameters (*instance, report);
        checks (*instance, parameters, factory, classes, *host, report);
        instance->terminate (report);
    }

    // Takes the module through one whole life: load, enter, use, exit, unload. After an early
    // return the module's destructor does the unloading.
    void checkRound (const std::string& binary, const InstanceChecks& checks, CheckReport& report)
    {
        PluginModule module (binary);

        // The second check runs only when the first one passed, so a binary that failed to load is
        // not also reported for missing exports.
        if (! report.check (module.isLoaded(), "the binary loads", module.getLoadError())
            || ! report.check (module.hasEntryPoints(), "the binary exports ModuleEntry, ModuleExit and GetPluginFactory"))
            return;

        if (! report.check (module.enter(), "ModuleEntry succeeds"))
            return;

        {
            // The inner scope releases the factory before ModuleExit is called. A reference held
            // longer would point into a module that has already shut down, and its release would
            // then run code that may be unloaded.
            auto factory = Steinberg::owned (module.getFactory());

            if (report.check (factory != nullptr, "GetPluginFactory returns a factory"))
                if (const auto classes = checkFactory (*factory, report))
                    checkInstance (*factory, *classes, checks, report);
        }

        // Reached even when the factory is missing or its checks fail, because a module that was
        // entered must also be exited before it can be unloaded.
        report.check (module.exit(), "ModuleExit succeeds once every object is released");
        module.unload();
    }
}

int main (int argc, char** argv)
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    // Only a count of three makes the first argument an option. With two or four arguments this
    // stays empty, matches none of the options and leads to the usage message.
    const auto option = arguments.size() == 3 ? arguments[0] : std::string();

    if (arguments.size() != 1 && option != stressOption && option != goldenOption && option != captureOption)
    {
        std::cerr << "usage: " << argv[0] << " [" << stressOption << " <seconds> | " << goldenOption << " <folder> | "
                  << captureOption << " <folder>] <path to a .vst3 bundle>\n";
        return 2;
    }

    const auto stress = option == stressOption;
    // Text without a leading number gives 0, which the range test below refuses.
    const auto stressSeconds = stress ? std::strtod (arguments[1].c_str(), nullptr) : 0.0;

    // Written as a negated range so that "nan" is refused too: every comparison with it is false.
    if (stress && ! (stressSeconds > 0.0 && stressSeconds <= longestStressSeconds))
    {
        std::cerr << "error: '" << arguments[1] << "' is not a number of seconds for " << stressOption
                  << ": expected a number above 0 and at most " << longestStressSeconds << "\n";
        return 2;
    }

    // Capturing needs an existing folder as well; it is not created here.
    if ((option == goldenOption || option == captureOption) && ! std::filesystem::is_directory (arguments[1]))
    {
        std::cerr << "error: '" << arguments[1] << "' is not a folder; " << option << " needs the folder of the golden states\n";
        return 2;
    }

    std::string error;
    // The bundle path is the last argument in both forms of the command line.
    const auto binary = PluginModule::findBinary (arguments.back(), error);

    if (binary.empty())
    {
        std::cerr << "error: " << error << "\n";
        return 2;
    }

    CheckReport report;

    if (stress)
    {
        // clang-format off
        checkRound (binary, [stressSeconds] (PluginInstance& instance, const HostParameters& parameters, Steinberg::IPluginFactory&,
                                             const FactoryClasses&, HostApplication&, CheckReport& stressReport)
                    {
                        // The stress run makes a single round, so the given seconds are the length
                        // of one uninterrupted run on one instance.
                        checkActivationDuringSwitch (instance, parameters, stressSeconds, stressReport);
                    }, report);
        // clang-format on
    }
    else if (! option.empty())
    {
        const auto folder = arguments[1];
        // Both functions take the same arguments, so one lambda serves restoring and capturing. It
        // may hold the folder by reference, because checkRound has returned before the folder goes
        // out of scope.
        const auto golden = option == goldenOption ? checkGoldenStates : captureGoldenStates;

        // clang-format off
        checkRound (binary, [&folder, golden] (PluginInstance&, const HostParameters& parameters, Steinberg::IPluginFactory& factory,
                                               const FactoryClasses& classes, HostApplication& host, CheckReport& goldenReport)
                    {
                        golden (folder, factory, classes.effect, parameters, host, goldenReport);
                    }, report);
        // clang-format on
    }
    else
    {
        for (int round = 1; round <= numRounds; ++round)
        {
            report.setContext ("round " + std::to_string (round));
            // Each round builds its own module object, so the first has been exited and unloaded
            // before the second loads the binary again.
            checkRound (binary, checkEverything, report);
        }
    }

    report.setContext ({});
    std::cout << report.getNumChecks() << " checks, " << report.getNumFailures() << " failed\n";
    // The exit code rests on the failures of all rounds together, so one failed check in either
    // round is enough for 1.
    return report.getNumFailures() == 0 ? 0 : 1;
}
