// Restores the golden states of a folder into both plug-ins of an LV2 bundle loaded by path through
// lilv, as a host restores a saved session, and checks the audio against an instance the host set
// to the same values and against the release's render, and (for release 1.0's plug-in, whose host
// learns the values from patch messages) every parameter. Then it checks who owns a value when the
// port plug-in's ports and a restored state disagree (ParameterPorts.h). With --capture it first
// sets each golden setting of release 1.0's plug-in through patch messages and writes the state a
// host saves (lilv's Turtle) into the folder; that is run once, on a release's bundle. Prints one
// line per check; exits with 0 when every check passes, 1 when one fails, 2 on bad arguments.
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

#include <unistd.h>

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

    // How the host reaches the plug-in's parameters: the port plug-in's control ports (named by the
    // parameters' IDs) or release 1.0's patch properties.
    bool hasPorts (const Lv2Host& host)
    {
        return host.getPluginUri() == VELORINA_LV2_URI;
    }

    // Sets one value as the host's change of that parameter.
    bool setOne (Lv2Host& host, Lv2Instance& instance, const char* id, float value)
    {
        if (hasPorts (host))
            return instance.setControl (id, value);

        const auto uri = host.parameterUri (id);

        if (uri)
            instance.setParameter (*uri, value);

        return uri.has_value();
    }

    // Sets every stored value of the setting as the host's change of that parameter, and runs a
    // silent block so that the plug-in takes them.
    bool setByHost (Lv2Host& host, Lv2Instance& instance, const GoldenStates::Setting& setting, CheckReport& report, const std::string& what)
    {
        auto everyParameter = true;

        for (auto& stored : setting.values)
            everyParameter = report.check (setOne (host, instance, stored.id, stored.value), what + ": the parameter \"" + stored.id + "\" can be set")
                && everyParameter;

        instance.render (silentBlock());
        return everyParameter;
    }

    // Release 1.0's plug-in reports the restored values to its host as patch messages; the port
    // plug-in's host keeps its own values, and the audio shows what the plug-in holds.
    void checkRestoredValues (Lv2Host& host, Lv2Instance& instance, const GoldenStates::Setting& setting, CheckReport& report, const std::string& what)
    {
        if (hasPorts (host))
            return;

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
        const Lv2Host* host;
        const GoldenStates::Setting* setting;
        std::unique_ptr<Lv2Instance> restored, reference;
    };

    void checkRenders (const Pair& pair, const std::string& folder, CheckReport& report)
    {
        const auto what = pair.host->getPluginUri() + " " + pair.setting->name;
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
            const auto what = host.getPluginUri() + " " + setting.name;
            const auto path = folder + "/" + GoldenStates::lv2StateFile (setting);

            if (! report.check (std::filesystem::is_regular_file (path), what + ": the stored state is there", path))
                continue;

            Pair pair { &host, &setting, std::make_unique<Lv2Instance> (host), std::make_unique<Lv2Instance> (host) };

            if (! report.check (pair.restored->isValid() && pair.reference->isValid(), what + ": the plug-in instantiates"))
                continue;

            report.check (pair.restored->restoreState (path), what + ": lilv restores the stored state");

            // The plug-in tells its host the restored values in its next run, and again when asked.
            pair.restored->render (silentBlock());
            checkRestoredValues (host, *pair.restored, setting, report, what);

            if (! hasPorts (host))
            {
                pair.restored->requestParameters();
                pair.restored->render (silentBlock());
                report.check (pair.restored->numReportedParameters() == setting.values.size(), what + ": patch:Get is answered with every value");
                checkRestoredValues (host, *pair.restored, setting, report, what + " asked again");
            }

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

    // A host that offers no feature, announces no block length and hands the same buffers for the
    // inputs and the outputs, in one run longer than any slice the plug-in prepares for: it hears
    // what a host with every feature hears in blocks of 512.
    void checkPlainHost (const std::string& bundle, CheckReport& report)
    {
        constexpr int repeats = 5;
        const auto signal = GoldenStates::makeTestSignal();
        Signal input (signal.size());

        for (size_t channel = 0; channel < signal.size(); ++channel)
            for (int repeat = 0; repeat < repeats; ++repeat)
                input[channel].insert (input[channel].end(), signal[channel].begin(), signal[channel].end());

        Lv2Host plain (bundle, VELORINA_LV2_URI, GoldenStates::sampleRate, (int) input[0].size(), Lv2Host::Features::none);
        Lv2Host offering (bundle, VELORINA_LV2_URI, GoldenStates::sampleRate, GoldenStates::blockSize);
        Lv2Instance inPlace (plain, Lv2Instance::Buffers::inPlace), reference (offering);

        if (! report.check (inPlace.isValid(), "the port plug-in instantiates in a host that offers no feature"))
            return;

        const auto& setting = GoldenStates::settings[2];
        setByHost (plain, inPlace, setting, report, "plain host");
        setByHost (offering, reference, setting, report, "host with every feature");
        std::this_thread::sleep_for (std::chrono::milliseconds (GoldenStates::switchSettleMilliseconds));

        const auto output = inPlace.render (input);
        const auto expected = reference.render (input);
        report.check (output == expected, "a run of " + std::to_string (input[0].size()) + " samples in place, with no block length announced, renders as blocks of 512 do",
                      describe ("difference ", GoldenStates::relativeDifferenceDb (output, expected), " dB"));
    }

    // Who owns a value once a state is restored into the port plug-in (ParameterPorts.h): each case
    // renders the test signal and must match, bit for bit, an instance the host set to the values
    // that must be in force.
    void checkWhoOwnsTheValues (Lv2Host& host, const std::string& folder, CheckReport& report)
    {
        const auto& first = GoldenStates::settings[0];
        const auto& second = GoldenStates::settings[1];
        constexpr float movedOutput = -3.0f;
        const auto scratch = std::filesystem::temp_directory_path() / ("velorina-lv2-state-" + std::to_string (::getpid()));
        std::filesystem::create_directories (scratch);

        struct Case
        {
            std::string what;
            std::unique_ptr<Lv2Instance> instance, reference;
        };
        std::vector<Case> cases;
        const auto reference = [&host, &report] (const GoldenStates::Setting& setting, std::optional<float> output = {}) {
            auto instance = std::make_unique<Lv2Instance> (host);
            setByHost (host, *instance, setting, report, std::string ("reference ") + setting.name);

            if (output)
            {
                setOne (host, *instance, ParameterIDs::output, *output);
                instance->render (silentBlock());
            }

            return instance;
        };

        Lv2Instance saving (host);
        setByHost (host, saving, first, report, "saving");
        report.check (saving.saveState (scratch.string(), "saved.ttl"), "the port plug-in's state is saved with its port values");
        const auto saved = (scratch / "saved.ttl").string();

        // Saved beside its port values, which the host restores with it.
        auto restored = std::make_unique<Lv2Instance> (host);
        report.check (restored->restoreState (saved), "a state of the port plug-in restores");
        restored->render (silentBlock());
        cases.push_back ({ "a state of the port plug-in restores the values it was saved with", std::move (restored), reference (first) });

        // A port the host moves after the restore, as automation does, wins.
        auto automated = std::make_unique<Lv2Instance> (host);
        automated->restoreState (saved);
        setByHost (host, *automated, second, report, "automation");
        cases.push_back ({ "ports the host moves after restoring a state of the port plug-in take effect", std::move (automated), reference (second) });

        // Release 1.0's state holds no port values: it owns every value, whatever the ports hold.
        auto old = std::make_unique<Lv2Instance> (host);
        setByHost (host, *old, second, report, "before the old state");
        report.check (old->restoreState (folder + "/" + GoldenStates::lv2StateFile (first)), "release 1.0's state restores into the port plug-in");
        old->render (silentBlock());
        cases.push_back ({ "release 1.0's state wins over the values the host's ports held", std::move (old), reference (first) });

        // ... until the host moves a port.
        auto moved = std::make_unique<Lv2Instance> (host);
        setByHost (host, *moved, second, report, "before the old state, moved later");
        moved->restoreState (folder + "/" + GoldenStates::lv2StateFile (first));
        moved->render (silentBlock());
        setOne (host, *moved, ParameterIDs::output, movedOutput);
        moved->render (silentBlock());
        cases.push_back ({ "after release 1.0's state, a port the host moves takes effect", std::move (moved), reference (first, movedOutput) });

        std::this_thread::sleep_for (std::chrono::milliseconds (GoldenStates::switchSettleMilliseconds));
        const auto input = GoldenStates::makeTestSignal();

        for (auto& c : cases)
        {
            const auto output = c.instance->render (input);
            const auto expected = c.reference->render (input);
            report.check (output == expected, c.what, describe ("difference ", GoldenStates::relativeDifferenceDb (output, expected), " dB"));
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

    // A release's bundle, captured from, holds release 1.0's plug-in alone.
    const auto uris = capture ? std::vector<std::string> { VELORINA_LV2_URI_OF_1_0 }
                              : std::vector<std::string> { VELORINA_LV2_URI_OF_1_0, VELORINA_LV2_URI };

    for (auto& uri : uris)
    {
        Lv2Host host (bundle, uri, GoldenStates::sampleRate, GoldenStates::blockSize);

        if (! report.check (host.getPlugin() != nullptr, "the bundle describes " + uri))
            continue;

        if (capture)
            captureGoldenStates (host, folder, report);

        checkGoldenStates (host, folder, report);

        if (hasPorts (host))
        {
            checkWhoOwnsTheValues (host, folder, report);
            checkPlainHost (bundle, report);
        }
    }

    std::cout << report.getNumChecks() << " checks, " << report.getNumFailures() << " failed\n";
    return report.getNumFailures() == 0 ? 0 : 1;
}
