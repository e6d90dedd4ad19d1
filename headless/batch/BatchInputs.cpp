/*
 * Turns the arguments of a batch into a list of inputs paired with outputs, and refuses the whole
 * batch when two of those files would collide. collectBatchItems expands each folder through
 * addFolder and FolderWalk, derives every readable item's output from its label, and hands the
 * finished list to refuseClashes before returning it. Folder entries are handled as raw bytes
 * until they prove to be UTF-8; one that is not stays in the list, marked by unreadableName and
 * without input or output files. Nothing is written here.
 */
#include "BatchInputs.h"
#include "commandline/CommandLineValues.h"
#include "commandline/Console.h"
#include "render/RenderJob.h"
#include "state/WellFormedUtf8.h"

#include <algorithm>
#include <dirent.h>

#include <map>
#include <set>
#include <sys/stat.h>

namespace
{
    // Outputs keep the input's format where the renderer writes it; Ogg Vorbis becomes WAV.
    constexpr const char* writtenExtensions[] { ".wav", ".aif", ".aiff", ".flac" };
    constexpr const char* fallbackExtension = ".wav";

    // Device and inode identify a file whichever path or link leads to it. Empty when stat fails,
    // as for an output that does not exist yet.
    std::optional<std::pair<dev_t, ino_t>> fileIdentity (const juce::File& file)
    {
        struct stat status
        {};

        if (stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return std::nullopt;

        return std::make_pair (status.st_dev, status.st_ino);
    }

    // The extension is kept as spelled: "take.WAV" gives ".WAV", while "pad.ogg" gives ".wav".
    juce::String outputExtensionFor (const juce::File& input)
    {
        const auto extension = input.getFileExtension();

        for (const auto* written : writtenExtensions)
            if (extension.equalsIgnoreCase (written))
                return extension;

        return fallbackExtension;
    }

    // A name as the user's terminal shows it: its UTF-8 text, and any other byte as \xNN.
    juce::String escapeName (const std::string& bytes)
    {
        juce::String text;

        for (size_t i = 0; i < bytes.size();)
        {
            const auto lead = (unsigned char) bytes[i];
            // The lead byte only suggests a length; whether the bytes really form a character is
            // left to the check below.
            const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2
                : lead < 0xf0                                   ? 3
                                                                : 4;

            if (i + length <= bytes.size() && WellFormedUtf8::check (bytes.data() + i, length))
            {
                text += juce::String::fromUTF8 (bytes.data() + i, (int) length);
                i += length;
            }
            else
            {
                // Only one byte is consumed, so the text after a bad byte survives: "caf", the
                // byte 0xe9 and ".wav" become "caf\xe9.wav".
                text += "\\x" + juce::String::toHexString ((int) lead).paddedLeft ('0', 2);
                ++i;
            }
        }

        return text;
    }

    bool isAudioFileName (const std::string& name)
    {
        // The last dot counts, so "take.1.wav" is tested as ".wav".
        const auto dot = name.rfind ('.');

        // Not hidden (a render's temporary file is), and ending in an audio extension.
        return name.front() != '.' && dot != std::string::npos
            && batchInputExtensions().contains (juce::String (name.substr (dot).c_str()).toLowerCase());
    }

    // State of one walk through a folder. `visited` holds the identity of each folder entered,
    // which ends loops made by links and keeps a folder that two paths lead to from being listed
    // twice.
    struct FolderWalk
    {
        const BatchLayout& layout;
        std::set<std::pair<dev_t, ino_t>> visited;
        std::vector<std::string> found;   // paths below the folder, as bytes

        // Every file below `folder` (a path in bytes), following links to folders once each.
        void walk (const std::string& folder, const std::string& relative)
        {
            struct stat status
            {
            };

            // stat follows links, so a linked folder has the identity of its target. A folder that
            // cannot be examined, or was entered before, adds nothing and raises no error.
            if (stat (folder.c_str(), &status) != 0 || ! visited.insert ({ status.st_dev, status.st_ino }).second)
                return;

            std::unique_ptr<DIR, int (*) (DIR*)> listing (opendir (folder.c_str()), closedir);

            if (listing == nullptr)
                return;

            while (const auto* entry = readdir (listing.get()))
            {
                const std::string name (entry->d_name);

                if (name == "." || name == "..")
                    continue;

                const auto path = folder + "/" + name;
                const auto below = relative.empty() ? name : relative + "/" + name;

                // Passes over links that lead nowhere and entries that vanished during the walk.
                // Overwriting `status` is fine, as the folder's own identity is already stored.
                if (stat (path.c_str(), &status) != 0)
                    continue;

                if (S_ISDIR (status.st_mode))
                {
                    if (layout.recursive)
                        walk (path, below);
                }
                else if (isAudioFileName (name))
                {
                    found.push_back (below);
                }
            }
        }
    };

    // The audio files in a folder, in name order; none from inside the output folder where it lies
    // within this one, as it may hold an earlier batch's outputs (the folder itself may be the
    // output folder, given a suffix). Names are bytes: a file whose name is not UTF-8 is one of the
    // batch's files, which fails for its name.
    void addFolder (const juce::File& folder, const BatchLayout& layout, std::vector<BatchItem>& items)
    {
        FolderWalk walk { layout, {}, {} };
        const auto root = folder.getFullPathName().toStdString();
        walk.walk (root, {});
        // readdir promises no order, so sorting makes the batch repeatable. Bytes are compared,
        // which puts "Z.wav" before "a.wav".
        std::sort (walk.found.begin(), walk.found.end());

        // When the output folder is this folder itself, nothing may be skipped: every file found
        // lies inside it, and none would be left to render.
        const auto skipsOutputs = layout.outputFolder != folder && layout.outputFolder.isAChildOf (folder);
        auto added = 0;

        for (const auto& relative : walk.found)
        {
            const auto path = root + "/" + relative;

            // Has to be tested before a juce::File is made, because JUCE strings hold Unicode text
            // and could not carry such bytes back to the file system.
            if (! WellFormedUtf8::check (path.data(), path.size()))
            {
                items.push_back ({ {}, escapeName (relative), {}, {}, escapeName (path) });
                ++added;
                continue;
            }

            const auto file = juce::File (juce::String::fromUTF8 (path.data(), (int) path.size()));

            if (skipsOutputs && file.isAChildOf (layout.outputFolder))
                continue;

            items.push_back ({ file, file.getRelativePathFrom (folder), {}, {}, {} });
            ++added;
        }

        if (added == 0)
            Console::warning ("the folder \"" + folder.getFullPathName() + "\" holds no audio files ("
                              + batchInputExtensions().joinIntoString (" ")
                              + (layout.recursive ? juce::String() : juce::String ("; --recursive also looks in its subfolders")) + ")");
    }

    // Outputs are compared with each other by path, since they need not exist yet, and with the
    // inputs by identity, which also catches an input reached through a link.
    void refuseClashes (const std::vector<BatchItem>& items)
    {
        std::map<juce::String, const BatchItem*> byOutput;
        std::set<std::pair<dev_t, ino_t>> inputs;

        for (const auto& item : items)
            if (const auto identity = fileIdentity (item.input); identity.has_value() && item.unreadableName.isEmpty())
                inputs.insert (*identity);

        for (const auto& item : items)
        {
            if (item.unreadableName.isNotEmpty())
                continue;

            const auto [found, isNew] = byOutput.emplace (item.output.getFullPathName(), &item);

            if (! isNew)
                CommandLineValues::failUsage ("\"" + found->second->input.getFullPathName() + "\" and \"" + item.input.getFullPathName()
                                              + "\" would both be written to \"" + item.output.getFullPathName()
                                              + "\"; nothing was rendered: rename one, or render them into different folders");

            const auto identity = fileIdentity (item.output);

            // Comes before the wider test below, which would match too, so that the message can
            // say the file would replace itself. The has_value test matters: two missing files
            // both give an empty identity, and those compare equal.
            if (identity.has_value() && identity == fileIdentity (item.input))
                CommandLineValues::failUsage ("the output \"" + item.output.getFullPathName() + "\" of \"" + item.input.getFullPathName()
                                              + "\" would replace that input itself; nothing was rendered: give --suffix or another --out-dir");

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

// Items keep the order of the arguments, with each folder's files sorted among themselves. Naming
// the same file twice is refused, as both items lead to one output.
std::vector<BatchItem> collectBatchItems (const juce::StringArray& inputs, const BatchLayout& layout, RenderJob& job)
{
    std::vector<BatchItem> items;

    for (const auto& argument : inputs)
    {
        if (argument == "-")
            CommandLineValues::failUsage ("standard input (\"-\") cannot be part of a batch; give files or folders with --out-dir");

        // A relative argument is resolved against the working directory; an absolute path is taken
        // as it is.
        const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

        // A file that does not exist or cannot be read fails on its own when its turn comes.
        if (input.isDirectory())
            addFolder (input, layout, items);
        else
            items.push_back ({ input, input.getFileName(), {}, {}, {} });
    }

    if (inputs.isEmpty())
        CommandLineValues::failUsage ("no files to render: give the audio files or folders before --out-dir DIR");

    if (items.empty())
        CommandLineValues::failUsage ("no audio files to render in " + inputs.joinIntoString (", "));

    for (auto& item : items)
    {
        if (item.unreadableName.isNotEmpty())
            continue;

        // With the suffix "-tube", the label "drums/kick.wav" becomes "drums/kick-tube.wav" and
        // "pad.ogg" becomes "pad-tube.wav".
        const auto relative = item.label.upToLastOccurrenceOf (".", false, false);
        item.output = layout.outputFolder.getChildFile (relative + layout.suffix + outputExtensionFor (item.input));
        item.format = job.chooseNamedFormat (&item.output);
    }

    // Needs every item's output, so it can only run after the loop.
    refuseClashes (items);
    return items;
}
