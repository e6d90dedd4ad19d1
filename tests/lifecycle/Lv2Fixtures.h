#pragma once

#include "Sequences.h"
#include "lv2state/Lv2Host.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// What the LV2 rows share: the bundle's two plug-ins, the settings they are set to and the fresh
// instances their renders are held against.
namespace lifecycle
{
    using lv2state::Lv2Host;
    using Instance = lv2state::Lv2Instance;
    using vst3check::CheckReport;
    using vst3check::describe;

    inline constexpr const char* portPluginUri = VELORINA_LV2_URI;
    inline constexpr const char* propertyPluginUri = VELORINA_LV2_URI_OF_1_0;
    inline constexpr const char* stateKeyUri = VELORINA_LV2_URI_OF_1_0 ":StateString";

    inline constexpr double sampleRate = 48000.0;
    inline constexpr int maximumBlock = 512;

    // The port plug-in's controls by symbol, as a host sets its ports.
    using Controls = std::vector<std::pair<std::string, float>>;

    // Driven hard, every control away from its default but the choice.
    extern const Controls driven;

    Controls withChoice (Controls controls, float choice);

    // A golden setting (tests/support/GoldenStates.h) as port values, and its state of release 1.0.
    Controls goldenControls (size_t setting);
    std::string goldenStateFile (const Paths& paths, size_t setting);

    void setControls (lv2state::Lv2Instance& instance, const Controls& controls, vst3check::CheckReport& report);

    // The render of a fresh instance of the host's plug-in, its ports set before activation.
    Signal renderFresh (lv2state::Lv2Host& host, const Controls& controls, const Signal& input, vst3check::CheckReport& report,
                        const std::vector<int>& runLengths = { maximumBlock });

    // A folder of this process's own in the temporary folder.
    std::filesystem::path scratchFolder (const std::string& name);

    // The delay that best explains the output over [from, to) as a scaled copy of the input.
    int bestFittingDelay (const Signal& input, const Signal& output, size_t from, size_t to);

    // Bytes in JUCE's base64, as the plug-in's state is stored.
    std::string juceBase64 (const std::vector<unsigned char>& bytes);
}
