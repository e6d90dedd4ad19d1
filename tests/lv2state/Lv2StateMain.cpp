// Restores the golden states of a folder into an LV2 bundle loaded by path through lilv, as a host
// restores a saved session, and checks every parameter and the audio against an instance the host
// set to the same values and against the release's render. With --capture it first sets each
// golden setting through patch messages and writes the state a host saves (lilv's Turtle) into the
// folder; that is run once, on a release's bundle. Prints one line per check; exits with 0 when
// every check passes, 1 when one fails, 2 on bad arguments.
#include "Lv2Host.h"
#include "support/ExpectedParameters.h"
#include "support/GoldenStates.h"
#include "vst3check/CheckReport.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace lv2state;

    constexpr const char* captureOption = "--capture";

    // The plug-in reports its values as floats made from its normalised ones: within this share
    // of the range of what was stored.
    constexpr double restoreTolerance = 1.0e-6;

    // Both checks print the same lines.
    using vst3check::CheckReport;
    using vst3check::describe;

    Signal silentBlock()
    {
        return Signal (GoldenStates::numChannels, std::vector<float> (GoldenStates::blockSize));
    }

    // Sends every stored value of the setting as the host's change of that parameter.
    bool setByHost (Lv2Host& host, Lv2Instance& instance, const GoldenStates::Setting& setting, CheckReport& report, const std::string& what)
    {
        auto everyParameter = true;

        for (auto& stored : setting.values)
        {
            const auto uri = host.parameterUri (stored.id);
            everyParameter = report.check (uri.has_value(), what + ": the parameter \"" + stored.id + "\" is writable") && everyParameter;

            if (uri)
                instance.setParameter (*uri, stored.value);
        }

        instance.render (silentBlock());
        return everyParameter;
    }

    void checkRestoredValues (Lv2Host& host, Lv2Instance& instance, const GoldenStates::Setting& setting, CheckReport& report, const std::string& what)
    {
        for (auto& stored : setting.values)
        {
            const auto uri = host.parameterUri (stored.id);
            const auto* expected = findExpectedParameter (stored.id);

            if (! report.check (uri.has_value() && expected != nullptr, what + ": the parameter \"" + stored.id + "\" is known"))
                continue;

            const auto restored = instance.parameterValue (*uri);
            report.check (std::abs (restored - stored.value) <= restoreTolerance * (expected->maximum - expected->minimum),
                          what + ": \"" + stored.id + "\" is restored to the stored value", describe ("restored ", restored, ", stored ", stored.value));
        }
    }

    struct Pair
    {
        const GoldenStates::Setting* setting;
        std::unique_ptr<Lv2Instance> restored, reference;
    };

    void checkRenders (const Pair& pair, const std::string& folder, CheckReport& report)
    {
        const std::string what = pair.setting->name;
        const auto input = GoldenStates::makeTestSignal();
        const auto restored = pair.restored->render (input);
        const auto reference = pair.reference->render (input);

        report.check (restored == reference, what + ": the restored instance renders exactly what the one set by the host renders",
                      describe ("difference ", GoldenStates::relativeDifferenceDb (restored, reference), " dB"));

        const auto path = folder + "/" + GoldenStates::renderFile (*pair.setting);
        const auto release = GoldenStates::readRender (path);

        if (! report.check (release.has_value(), what + ": the release's render can be read", path))
            return;

        const auto difference = GoldenStates::relativeDifferenceDb (restored, *release);
        report.check (difference <= GoldenStates::releaseAgreementDb,
                      what + ": the render matches the one of release " + GoldenStates::capturedRelease,
                      describe ("difference ", difference, " dB relative to its RMS, allowed ", GoldenStates::releaseAgreementDb));
    }

    void checkGoldenStates (Lv2Host& host, const std::string& folder, CheckReport& report)
    {
        std::vector<Pair> pairs;

        for (auto& setting : GoldenStates::settings)
        {
            const std::string what = setting.name;
            const auto path = folder + "/" + GoldenStates::lv2StateFile (setting);

            if (! report.check (std::filesystem::is_regular_file (path), what + ": the stored state is there", path))
                continue;

            Pair pair { &setting, std::make_unique<Lv2Instance> (host), std::make_unique<Lv2Instance> (host) };

            if (! report.check (pair.restored->isValid() && pair.reference->isValid(), what + ": the plug-in instantiates"))
                continue;

            report.check (pair.restored->restoreState (path), what + ": lilv restores the stored state");

            // The plug-in tells its host the restored values in its next run.
            pair.restored->render (silentBlock());
            checkRestoredValues (host, *pair.restored, setting, report, what);
            setByHost (host, *pair.reference, setting, report, what + " set by the host");
            pairs.push_back (std::move (pair));
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (GoldenStates::switchSettleMilliseconds));

        for (auto& pair : pairs)
            checkRenders (pair, folder, report);
    }

    // lilv saves a state into a bundle of its own, with a manifest; the state file alone is kept.
    void captureGoldenStates (Lv2Host& host, const std::string& folder, CheckReport& report)
    {
        const auto scratch = folder + "/.lv2-capture";
        std::filesystem::create_directory (scratch);

        for (auto& setting : GoldenStates::settings)
        {
            const auto what = std::string ("capture ") + setting.name;
            const auto fileName = GoldenStates::lv2StateFile (setting);
            Lv2Instance instance (host);

            if (! report.check (instance.isValid(), what + ": the plug-in instantiates") || ! setByHost (host, instance, setting, report, what))
                continue;

            std::error_code error;
            report.check (instance.saveState (scratch, fileName), what + ": lilv saves the instance's state");
            std::filesystem::rename (scratch + "/" + fileName, folder + "/" + fileName, error);
            report.check (! error, what + ": the state is written", error.message());
        }

        std::filesystem::remove_all (scratch);
    }
}

int main (int argc, char** argv)
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto capture = arguments.size() == 3 && arguments[0] == captureOption;

    if (arguments.size() != 2 && ! capture)
    {
        std::cerr << "usage: " << argv[0] << " [" << captureOption << "] <folder of the golden states> <path to a .lv2 bundle>\n";
        return 2;
    }

    const auto folder = arguments[arguments.size() - 2];
    const auto bundle = arguments.back();

    for (auto& path : { folder, bundle })
    {
        if (! std::filesystem::is_directory (path))
        {
            std::cerr << "error: '" << path << "' is not a folder; expected the folder of the golden states and an LV2 bundle\n";
            return 2;
        }
    }

    CheckReport report;
    Lv2Host host (bundle, GoldenStates::sampleRate, GoldenStates::blockSize);

    if (report.check (host.getPlugin() != nullptr, "the bundle describes one plug-in", host.getPluginUri()))
    {
        if (capture)
            captureGoldenStates (host, folder, report);

        checkGoldenStates (host, folder, report);
    }

    std::cout << report.getNumChecks() << " checks, " << report.getNumFailures() << " failed\n";
    return report.getNumFailures() == 0 ? 0 : 1;
}
