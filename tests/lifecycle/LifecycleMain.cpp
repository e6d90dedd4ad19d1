// Drives real instances of the built LV2 and VST3 bundles through what hosts do to them: one
// sequence of calls per row of a table, each run in a process of its own so that a crash or a
// sanitizer's report fails that row alone. Each row checks what must hold after its sequence: an
// instance reset by its host renders what a fresh one renders, sample for sample; a state reloads
// to the same sound; a refused state changes nothing. Prints each row's checks, then the table;
// exits with 0 when every row passes, 1 when one fails, 2 on bad arguments.
//   velorina-lifecycle --lv2 BUNDLE --vst3 BUNDLE --golden-states FOLDER [--only TEXT]
#include "Sequences.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    using namespace lifecycle;

    constexpr const char* runOption = "--run";

    struct Options
    {
        Paths paths;
        std::string only;
        std::optional<size_t> row;
    };

    std::optional<Options> parse (int argc, char** argv)
    {
        Options options;

        for (int i = 1; i + 1 < argc; i += 2)
        {
            const std::string name (argv[i]), value (argv[i + 1]);

            if (name == "--lv2")
                options.paths.lv2Bundle = value;
            else if (name == "--vst3")
                options.paths.vst3Bundle = value;
            else if (name == "--golden-states")
                options.paths.goldenStates = value;
            else if (name == "--only")
                options.only = value;
            else if (name == runOption && value.find_first_not_of ("0123456789") == std::string::npos)
                options.row = std::stoul (value);
            else
                return std::nullopt;
        }

        if (argc % 2 == 0)
            return std::nullopt;

        for (auto& folder : { options.paths.lv2Bundle, options.paths.vst3Bundle, options.paths.goldenStates })
        {
            if (! std::filesystem::is_directory (folder))
            {
                std::cerr << "error: '" << folder << "' is not a folder; expected the LV2 bundle, the VST3 bundle and the folder of the golden states\n";
                return std::nullopt;
            }
        }

        if (! std::filesystem::is_regular_file (std::filesystem::path (options.paths.lv2Bundle) / "manifest.ttl"))
        {
            std::cerr << "error: '" << options.paths.lv2Bundle << "' holds no manifest.ttl; expected the folder of the LV2 bundle (velorina.lv2)\n";
            return std::nullopt;
        }

        return options;
    }

    std::vector<Sequence> table()
    {
        std::vector<Sequence> rows;

        for (auto part : { lv2Sequences, lv2ThreadedSequences, vst3Sequences })
            for (auto& row : part())
                rows.push_back (std::move (row));

        return rows;
    }

    // The row's sequence in a process of its own: its exit status, or the signal that ended it.
    std::string runInOwnProcess (char** argv, size_t row)
    {
        std::vector<std::string> arguments { "/proc/self/exe" };

        for (int i = 1; argv[i] != nullptr; ++i)
            arguments.emplace_back (argv[i]);

        arguments.insert (arguments.end(), { runOption, std::to_string (row) });
        std::vector<char*> pointers;

        for (auto& argument : arguments)
            pointers.push_back (argument.data());

        pointers.push_back (nullptr);
        pid_t child = 0;

        if (posix_spawn (&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
            return "could not start";

        int status = 0;
        waitpid (child, &status, 0);

        if (WIFSIGNALED (status))
            return std::string ("ended by signal ") + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";

        return WEXITSTATUS (status) == 0 ? "" : "failed";
    }
}

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);

    if (! options.has_value())
    {
        std::cerr << "usage: " << argv[0] << " --lv2 BUNDLE --vst3 BUNDLE --golden-states FOLDER [--only TEXT]\n";
        return 2;
    }

    const auto rows = table();

    if (options->row.has_value())
    {
        if (*options->row >= rows.size())
            return 2;

        vst3check::CheckReport report;
        const auto& row = rows[*options->row];
        report.setContext (row.format + " " + row.name);
        row.run (options->paths, report);
        return report.getNumFailures() == 0 ? 0 : 1;
    }

    std::vector<std::pair<const Sequence*, std::string>> results;

    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].name.find (options->only) != std::string::npos)
            results.emplace_back (&rows[row], runInOwnProcess (argv, row));

    auto failures = 0;
    std::cout << "\n| format | sequence | result |\n|---|---|---|\n";

    for (auto& [row, failure] : results)
    {
        std::cout << "| " << row->format << " | " << row->name << " | " << (failure.empty() ? "passes" : failure) << " |\n";
        failures += failure.empty() ? 0 : 1;
    }

    std::cout << "\n"
              << results.size() << " sequences, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
