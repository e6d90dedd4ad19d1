/*
 * Gives the LV2 rows their control settings, the render of a new instance to compare with, a
 * scratch folder, a delay estimate and an encoder for state text. Settings travel as lists of
 * symbol and value, which setControls writes to an instance's ports in list order.
 */
#include "Lv2Fixtures.h"
#include "support/GoldenStates.h"

#include <cmath>
#include <limits>
#include <unistd.h>

namespace lifecycle
{
    const Controls driven { { "input", 3.0f }, { "saturation", 8.0f }, { "intensity", 100.0f }, { "output", -2.0f }, { "color", 2.0f } };

    Controls withChoice (Controls controls, float choice)
    {
        // Appended, not replaced: where the list already holds the symbol, setControls writes this
        // value last.
        controls.emplace_back ("oversamplingrate_ID", choice);
        return controls;
    }

    Controls goldenControls (size_t setting)
    {
        Controls controls;

        for (auto& stored : GoldenStates::settings[setting].values)
            controls.emplace_back (stored.id, stored.value);

        return controls;
    }

    std::string goldenStateFile (const Paths& paths, size_t setting)
    {
        return paths.goldenStates + "/" + GoldenStates::lv2StateFile (GoldenStates::settings[setting]);
    }

    void setControls (lv2state::Lv2Instance& instance, const Controls& controls, vst3check::CheckReport& report)
    {
        // An unknown symbol is a failed check, not an early return, so the remaining controls are
        // still set.
        for (auto& [symbol, value] : controls)
            if (! instance.setControl (symbol, value))
                report.check (false, "the plug-in has a control port \"" + symbol + "\"");
    }

    Signal renderFresh (lv2state::Lv2Host& host, const Controls& controls, const Signal& input, vst3check::CheckReport& report,
                        const std::vector<int>& runLengths)
    {
        lv2state::Lv2Instance fresh (host, lv2state::Lv2Instance::Buffers::separate, lv2state::Lv2Instance::Activation::byCaller);
        setControls (fresh, controls, report);
        fresh.activate();
        return fresh.render (input, runLengths);
    }

    std::filesystem::path scratchFolder (const std::string& name)
    {
        // Rows run in processes of their own, so the process id keeps their folders apart.
        const auto folder = std::filesystem::temp_directory_path() / ("velorina-lifecycle-" + name + "-" + std::to_string (::getpid()));
        std::filesystem::create_directories (folder);
        return folder;
    }

    int bestFittingDelay (const Signal& input, const Signal& output, size_t from, size_t to)
    {
        // from must be at least 64, or the index into the input would wrap below zero.
        constexpr int longestDelay = 64;
        auto best = -1;
        auto bestResidual = std::numeric_limits<double>::max();

        for (int delay = 0; delay <= longestDelay; ++delay)
        {
            double cross = 0.0, energy = 0.0, outputEnergy = 0.0;

            for (size_t i = from; i < to; ++i)
            {
                const auto x = static_cast<double> (input[0][i - static_cast<size_t> (delay)]), y = static_cast<double> (output[0][i]);
                cross += x * y;
                energy += x * x;
                outputEnergy += y * y;
            }

            // What remains of the output's energy after the best gain, cross / energy, is applied
            // to the delayed input. For x = 1, 2 and y = 2, 4: cross is 10, energy 5, outputEnergy
            // 20, and 20 - 100 / 5 = 0, a perfect fit. On a tie the shorter delay stays.
            if (const auto residual = outputEnergy - (energy > 0.0 ? cross * cross / energy : 0.0); residual < bestResidual)
            {
                bestResidual = residual;
                best = delay;
            }
        }

        return best;
    }

    std::string juceBase64 (const std::vector<unsigned char>& bytes)
    {
        static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        // The byte count comes first, as the characters alone leave it open. The single byte 7
        // needs (8 + 5) / 6 = 2 characters: its low six bits give 7, which is G, its top two give
        // 0, so the text is "1.G.".
        auto text = std::to_string (bytes.size()) + ".";

        // Six bits a character, each byte's lowest bits first.
        for (size_t character = 0; character < (bytes.size() * 8 + 5) / 6; ++character)
        {
            auto value = 0;

            for (size_t bit = 0; bit < 6; ++bit)
                if (const auto index = character * 6 + bit; index / 8 < bytes.size() && ((bytes[index / 8] >> (index % 8)) & 1) != 0)
                    value |= 1 << bit;

            text += alphabet[value];
        }

        return text;
    }
}
