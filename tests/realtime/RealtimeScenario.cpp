/*
 * Runs a plug-in scenario on two threads and turns what the checker counted into an exit code. The
 * audio side plays on a thread of its own, while the calling thread loops over its events and two
 * periodic actions until an atomic flag says that play has returned. Judging comes last and needs
 * a run whose calls were really counted.
 */
#include "RealtimeScenario.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr auto switchPeriod = std::chrono::milliseconds (500);
    constexpr auto savePeriod = std::chrono::milliseconds (300);
    constexpr auto mainThreadPeriod = std::chrono::milliseconds (5);

    // The deadline moves on by one period from its old value, not from now, so missed periods are
    // made up one per call: due at 500 ms and first polled at 1100 ms, it fires, moves to 1000 ms
    // and fires again on the next poll.
    bool isDue (Clock::time_point& next, Clock::duration period)
    {
        if (Clock::now() < next)
            return false;

        next += period;
        return true;
    }
}

std::optional<ScenarioOptions> ScenarioOptions::parse (int argc, char** argv, const char* programName)
{
    ScenarioOptions options;
    const auto usage = [&] (const std::string& problem) {
        std::cerr << programName << ": " << problem << "\nusage: " << programName << " BINARY [--blocks N] [--maximum-block M] [--no-editor]\n";
        return std::nullopt;
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        const auto hasValue = i + 1 < argc;

        // An option without its value falls through to the usage branch, as does a second plain
        // argument, because the binary is taken only once.
        if (argument == "--blocks" && hasValue)
            options.blocks = std::atol (argv[++i]);
        else if (argument == "--maximum-block" && hasValue)
            options.maximumBlock = std::atoi (argv[++i]);
        else if (argument == "--no-editor")
            options.withEditor = false;
        else if (options.binary.empty() && argument.rfind ("--", 0) != 0)
            options.binary = argument;
        else
            return usage ("unknown or incomplete argument '" + argument + "'");
    }

    if (options.binary.empty())
        return usage ("no plug-in binary given");

    if (options.blocks < 1 || options.maximumBlock < 1)
        return usage ("--blocks and --maximum-block take a whole number of at least 1");

    return options;
}

ScenarioRun runScenario (const std::function<void()>& play, const MainThreadActions& actions)
{
    ScenarioRun run;
    const auto start = Clock::now();
    auto nextSwitch = start + switchPeriod, nextSave = start + savePeriod;
    std::atomic<bool> finished { false };
    std::thread audioThread ([&] {
        play();
        finished = true;
    });

    while (! finished)
    {
        actions.serve (mainThreadPeriod);

        // The count is raised before it picks a choice, so the first switch goes to index 1 (2.0)
        // and the fourth wraps round to 1.0.
        if (isDue (nextSwitch, switchPeriod))
            actions.switchOversampling (ScenarioOptions::oversamplingChoices[++run.switches % std::size (ScenarioOptions::oversamplingChoices)]);

        if (isDue (nextSave, savePeriod))
        {
            actions.saveAndRestoreState();
            ++run.stateRoundTrips;
        }
    }

    // The thread uses locals of this function by reference, so it has to end before they do.
    audioThread.join();
    run.seconds = std::chrono::duration<double> (Clock::now() - start).count();
    return run;
}

int reportAndJudge (const realtime::Marker& marker, bool outputFinite, bool editorAsAsked, std::ostream& out)
{
    // Without the checker every count would be zero and look like a pass.
    if (! marker.isChecking())
    {
        out << "the real-time checker is not preloaded (LD_PRELOAD): nothing was counted\n";
        return 1;
    }

    const auto summary = realtime::summarise();
    realtime::print (summary, out);

    const auto ours = summary.countOf (realtime::Origin::ours);
    out << "audio thread: " << ours << " calls of ours, " << summary.countOf (realtime::Origin::uncontendedLock)
        << " locks taken without waiting, " << summary.countOf (realtime::Origin::wrapper) << " calls inside the wrapper only; output "
        << (outputFinite ? "finite" : "NOT finite") << "\n";

    if (! editorAsAsked)
        out << "the editor did not open\n";

    // Dropped records fail the run, since the count of ours may then be too low.
    return ours == 0 && summary.dropped == 0 && outputFinite && editorAsAsked ? 0 : 1;
}
