// Writes the LV2 bundle's Turtle beside its binary: run by the build after linking the bundle.
// Turtle files that an earlier build left in the folder and this one does not write are removed,
// so that the folder holds exactly what gets installed.
// usage: velorina-lv2-turtle BUNDLE_FOLDER BINARY_NAME
#include "BundleTurtle.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    // Through a file beside it and a rename, so that a failed build leaves no half-written Turtle.
    void writeFile (const std::filesystem::path& path, const std::string& contents)
    {
        const auto partial = path.string() + ".partial";

        {
            std::ofstream file (partial, std::ios::binary);

            if (! file.write (contents.data(), static_cast<std::streamsize> (contents.size())).flush())
                throw std::runtime_error ("cannot write " + partial);
        }

        std::filesystem::rename (partial, path);
    }
}

int main (int argc, char** argv)
{
    if (argc != 3 || ! std::filesystem::is_directory (argv[1]))
    {
        std::cerr << "usage: " << argv[0] << " BUNDLE_FOLDER BINARY_NAME (the folder must exist)\n";
        return 2;
    }

    try
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

        const std::filesystem::path folder (argv[1]);
        const auto files = BundleTurtle::write (*processor, argv[2]);

        for (auto& [name, contents] : files)
            writeFile (folder / name, contents);

        for (auto& entry : std::filesystem::directory_iterator (folder))
            if (entry.path().extension() == ".ttl" && files.count (entry.path().filename().string()) == 0)
                std::filesystem::remove (entry.path());
    }
    catch (const std::exception& error)
    {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }

    return 0;
}
