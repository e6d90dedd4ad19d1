#pragma once

#include "RealtimeReport.h"

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// What the real-time hosts of both formats play, and how they judge what the checker counted.
struct ScenarioOptions
{
    std::string binary;
    long blocks = 1000000;
    int maximumBlock = 64;
    bool withEditor = true;

    // About this many blocks pass between two toggles of the host's bypass.
    int bypassInterval = 1000;

    static constexpr double sampleRate = 48000.0;
    static constexpr float oversamplingChoices[] { 1.0f, 2.0f, 3.0f, 4.0f };

    // BINARY [--blocks N] [--maximum-block M] [--no-editor]; empty (and a message) when wrong.
    static std::optional<ScenarioOptions> parse (int argc, char** argv, const char* programName);
};

// What the main thread does while the audio thread plays: serve its own events (the editor's) for
// up to the given time, switch the oversampling choice every 500 ms, save and restore the state
// every 300 ms.
struct MainThreadActions
{
    std::function<void (std::chrono::milliseconds)> serve;
    std::function<void (float choice)> switchOversampling;
    std::function<void()> saveAndRestoreState;
};

struct ScenarioRun
{
    double seconds = 0.0;
    int switches = 0;
    long stateRoundTrips = 0;
};

// Runs play on a thread of its own, the actions on the calling thread, until play returns.
ScenarioRun runScenario (const std::function<void()>& play, const MainThreadActions& actions);

// Prints what the checker counted and returns the exit code: 0 when nothing of ours was counted,
// nothing escaped the records, the output stayed finite and the editor was open as asked.
int reportAndJudge (const realtime::Marker& marker, bool outputFinite, bool editorAsAsked, std::ostream& out);
