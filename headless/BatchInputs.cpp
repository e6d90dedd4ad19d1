/*
 * Turns a batch's arguments into a list of inputs, each with its output path and format, or stops
 * with a usage error. Folders are expanded into the audio files they hold, while a file named
 * directly is taken as it is, whatever its extension. Only when the list is complete are the
 * outputs worked out from the labels and the formats chosen. The clash check comes last, because
 * it compares every output with all the others and with all the inputs.
 */
#include "BatchInputs.h"
#include "CommandLineValues.h"
#include "Console.h"
#include "RenderJob.h"

#include <map>
#include <set>
#include <sys/stat.h>

namespace
{
    // Outputs keep the input's format where the renderer writes it; Ogg Vorbis becomes WAV.
    constexpr const char* writtenExtensions[] { ".wav", ".aif", ".aiff", ".flac" };
    constexpr const char* fallbackExtension = ".wav";

    // Device and inode number together identify a file whatever path led to it. Nothing when
    // stat() fails, for example because the file does not exist.
    std::optional<std::pair<dev_t, ino_t>> fileIdentity (const juce::File& file)
    {
        struct stat status
        {};

        if (stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return std::nullopt;

        return std::make_pair (status.st_dev, status.st_ino);
    }

    bool isAudioFileName (const juce::File& file)
    {
        return batchInputExtensions().contains (file.getFileExtension().toLowerCase())
            && ! file.getFileName().startsWithChar ('.');   // hidden, e.g. a render's temporary file
    }

    // Keeps the input's own spelling, so "Take.AIFF" gives ".AIFF"; "song.ogg" and a name without
    // an extension give ".wav".
    juce::String outputExtensionFor (const juce::File& input)
    {
        const auto extension = input.getFileExtension();

        for (const auto* written : writtenExtensions)
            if (extension.equalsIgnoreCase (written))
                return extension;

        return fallbackExtension;
    }

    // The audio files in a folder, in name order; none from inside the output folder, which may
    // lie within it and hold an earlier batch's outputs.
    void addFolder (const juce::File& folder, const BatchLayout& layout, std::vector<BatchItem>& items)
    {
        // Linked folders are followed too, but not round in a circle when a link leads back to a
        // folder above it.
        auto files = folder.findChildFiles (juce::File::findFiles, layout.recursive, "*", juce::File::FollowSymlinks::noCycles);
        files.sort();
        auto added = 0;

        for (const auto& file : files)
        {
            if (! isAudioFileName (file) || file.isAChildOf (layout.outputFolder))
                continue;

            // The path below the folder becomes the label, which is how "drums/kick.wav" keeps its
            // subfolder in the output folder. The output and format are filled in by
            // collectBatchItems().
            items.push_back ({ file, file.getRelativePathFrom (folder), {}, {} });
            ++added;
        }

        // Only a warning, since other arguments may still supply files; collectBatchItems() fails
        // when none does.
        if (added == 0)
            Console::warning ("the folder \"" + folder.getFullPathName() + "\" holds no audio files ("
                              + batchInputExtensions().joinIntoString (" ")
                              + (layout.recursive ? juce::String() : juce::String ("; --recursive also looks in its subfolders")) + ")");
    }

    // Takes two passes: the inputs are all gathered first, because an output may be the same file
    // as an input further down the list.
    void refuseClashes (const std::vector<BatchItem>& items)
    {
        std::map<juce::String, const BatchItem*> byOutput;
        std::set<std::pair<dev_t, ino_t>> inputs;

        for (const auto& item : items)
            if (const auto identity = fileIdentity (item.input))
                inputs.insert (*identity);

        for (const auto& item : items)
        {
            // emplace() keeps the first item for a path, so `found` names the earlier of the two.
            // "a.ogg" and "a.wav" clash this way, as both become "a.wav". The stored pointers hold
            // because `items` does not change meanwhile.
            const auto [found, isNew] = byOutput.emplace (item.output.getFullPathName(), &item);

            if (! isNew)
                CommandLineValues::failUsage ("\"" + found->second->input.getFullPathName() + "\" and \"" + item.input.getFullPathName()
                                              + "\" would both be written to \"" + item.output.getFullPathName()
                                              + "\"; nothing was rendered: rename one, or render them into different folders");

            // An output that does not exist yet has no identity and cannot be an input.
            const auto identity = fileIdentity (item.output);

            if (identity.has_value() && inputs.count (*identity) != 0)
                CommandLineValues::failUsage ("the output \"" + item.output.getFullPathName() + "\" of \"" + item.input.getFullPathName()
                                              + "\" is one of the inputs; nothing was rendered: give --suffix or another --out-dir");
        }
    }
}

juce::StringArray batchInputExtensions()
{
    return { ".wav", ".aif", ".aiff", ".flac", ".ogg" };
}

std::vector<BatchItem> collectBatchItems (const juce::StringArray& inputs, const BatchLayout& layout, RenderJob& job)
{
    std::vector<BatchItem> items;

    for (const auto& argument : inputs)
    {
        if (argument == "-")
            CommandLineValues::failUsage ("standard input (\"-\") cannot be part of a batch; give files or folders with --out-dir");

        // A relative argument starts from the current folder; an absolute one is used as it is.
        const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

        // A file that does not exist or cannot be read fails on its own when its turn comes.
        if (input.isDirectory())
            addFolder (input, layout, items);
        else
            items.push_back ({ input, input.getFileName(), {}, {} });
    }

    // Comes before the next test, as an empty argument list also leaves no items and would get the
    // wrong message.
    if (inputs.isEmpty())
        CommandLineValues::failUsage ("no files to render: give the audio files or folders before --out-dir DIR");

    if (items.empty())
        CommandLineValues::failUsage ("no audio files to render in " + inputs.joinIntoString (", "));

    for (auto& item : items)
    {
        // Cuts at the last dot only: "drums/kick.v2.wav" with the suffix "-tube" becomes
        // "drums/kick.v2-tube.wav".
        const auto relative = item.label.upToLastOccurrenceOf (".", false, false);
        item.output = layout.outputFolder.getChildFile (relative + layout.suffix + outputExtensionFor (item.input));
        // Chosen for each item, because one batch can hold outputs of different formats.
        item.format = job.chooseFormat (&item.output);
    }

    refuseClashes (items);
    return items;
}
