// What one run of the LV2 client costs, for valgrind to count (scripts/bench --per-call):
//   velorina-lv2-call-cost BUNDLE BLOCK_LENGTH CALLS [CHOICE]
// loads the port plug-in from the bundle's folder with lilv, as a plain host does (no features, so
// the client runs slices of its own longest length), stereo at 48 kHz, at saturation 5, intensity 80
// and the oversampling choice CHOICE (1 to 4, default 1) set before the first run, and makes CALLS
// runs of BLOCK_LENGTH frames of noise through measuredRun, which callgrind's --toggle-collect names.
#include "CallCostArguments.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr long longestBlock = 8192;

    struct ControlSetting
    {
        const char* symbol;
        float value;
    };

    [[gnu::noinline]] void measuredRun (LilvInstance* instance, std::uint32_t numSamples)
    {
        lilv_instance_run (instance, numSamples);
    }


    bool isA (LilvWorld* world, const LilvPlugin* plugin, const LilvPort* port, const char* classUri)
    {
        auto* node = lilv_new_uri (world, classUri);
        const auto result = lilv_port_is_a (plugin, port, node);
        lilv_node_free (node);
        return result;
    }
}

int main (int argc, char** argv)
{
    long blockLength = 0, calls = 0, choice = 1;

    if ((argc != 4 && argc != 5) || ! CallCostArguments::readNumber (argv[2], 1, longestBlock, blockLength) || ! CallCostArguments::readNumber (argv[3], 1, 100000000, calls)
        || (argc == 5 && ! CallCostArguments::readNumber (argv[4], 1, 4, choice)))
    {
        std::fprintf (stderr, "usage: velorina-lv2-call-cost BUNDLE BLOCK_LENGTH CALLS [CHOICE]: the bundle's folder, a block length "
                              "of 1 to %ld frames, a number of calls from 1, and an oversampling choice of 1 to 4\n",
                      longestBlock);
        return 2;
    }

    auto* world = lilv_world_new();
    auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (argv[1]) + "/").c_str());
    lilv_world_load_bundle (world, bundle);
    auto* uri = lilv_new_uri (world, VELORINA_LV2_URI);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    auto* instance = plugin != nullptr ? lilv_plugin_instantiate (plugin, sampleRate, nullptr) : nullptr;

    if (instance == nullptr)
    {
        std::fprintf (stderr, "velorina-lv2-call-cost: no plug-in %s in %s\n", VELORINA_LV2_URI, argv[1]);
        return 1;
    }

    const ControlSetting settings[] { { "saturation", 5.0f }, { "intensity", 80.0f }, { "oversamplingrate_ID", static_cast<float> (choice) } };
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> controls (numPorts, 0.0f), minimum (numPorts), maximum (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), controls.data());
    std::vector<std::vector<float>> audio;
    audio.reserve (numPorts);

    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

        if (isA (world, plugin, port, LV2_CORE__AudioPort))
        {
            audio.emplace_back (static_cast<size_t> (blockLength));
            lilv_instance_connect_port (instance, index, audio.back().data());
            continue;
        }

        for (auto& setting : settings)
            if (symbol == setting.symbol)
                controls[index] = setting.value;

        if (std::isnan (controls[index]))
            controls[index] = 0.0f;

        lilv_instance_connect_port (instance, index, &controls[index]);
    }

    lilv_instance_activate (instance);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.125f, 0.125f);

    for (long call = 0; call < calls; ++call)
    {
        for (auto& buffer : audio)
            for (auto& sample : buffer)
                sample = noise (random);

        measuredRun (instance, static_cast<std::uint32_t> (blockLength));
    }

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_node_free (uri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    return 0;
}
