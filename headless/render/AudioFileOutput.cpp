/*
 * Chooses the output format and bit depth, checks where the output goes, and writes it either as a
 * file or as a stream. A file is written under a hidden temporary name in the target's folder;
 * commit finishes it, reads it back, gives it the old file's mode and owner and renames it over
 * the target, so a failed render leaves the old file as it was. A FIFO, a character device or
 * standard output gets WAV in order and has no such way back. The location check tells which way
 * applies, and in both cases commit must follow the last sample.
 */
#include "AudioFileOutput.h"
#include "commandline/CommandLineValues.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The extensions are one space-separated string, split wherever they are compared or listed.
    struct OutputFormatInfo
    {
        const char* name;
        const char* extensions;
        int defaultBits;
    };

    // FLAC and AIFF hold integer samples only, so they default to 24 bits; WAV keeps 32-bit float.
    constexpr OutputFormatInfo outputFormats[] {
        { "WAV", ".wav", 32 },
        { "AIFF", ".aif .aiff", 24 },
        { "FLAC", ".flac", 24 },
    };

    // Kept in ascending order: bitDepthsOf preserves it, and keepInputDepth takes the first depth
    // that is large enough.
    constexpr int selectableBitDepths[] { 16, 24, 32 };
    constexpr int floatBits = 32;

    // The extension includes its dot and is lowered first, so ".WAV" matches. The result points
    // into the constant table, or is null for an extension that is not in it.
    const OutputFormatInfo* findOutputFormat (const juce::String& extension)
    {
        for (const auto& info : outputFormats)
            if (juce::StringArray::fromTokens (info.extensions, false).contains (extension.toLowerCase()))
                return &info;

        return nullptr;
    }

    juce::StringArray acceptedExtensions()
    {
        juce::StringArray extensions;

        for (const auto& info : outputFormats)
            extensions.addTokens (info.extensions, false);

        return extensions;
    }

    // A depth of 32 is named as float: "32-bit float WAV", but "24-bit FLAC".
    juce::String describeBits (int bits, const juce::String& formatName)
    {
        return juce::String (bits) + "-bit " + (bits == floatBits ? "float " : "") + formatName;
    }

    // Does not return, so callers can rely on the condition they tested being false afterwards.
    [[noreturn]] void failOutput (const juce::File& file, const juce::String& problem)
    {
        CommandLineValues::fail ("output \"" + file.getFullPathName() + "\" " + problem,
                                 CommandLineValues::fileErrorExitCode);
    }

    // Reads errno, so it has to be called before another library call can overwrite it.
    juce::String describeError() { return juce::String (std::strerror (errno)); }

    // Compares device and inode instead of paths, which also catches hard links, symbolic links
    // and other spellings of one path. An output that does not exist yet fails stat and so counts
    // as different.
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        struct stat statusA
        {
        }, statusB {};

        return stat (a.getFullPathName().toRawUTF8(), &statusA) == 0
            && stat (b.getFullPathName().toRawUTF8(), &statusB) == 0
            && statusA.st_dev == statusB.st_dev
            && statusA.st_ino == statusB.st_ino;
    }

    // Follows a chain of links one step at a time. The limit of 32 steps ends a loop of links, in
    // which case the result is still a link.
    juce::File resolveLinks (const juce::File& file)
    {
        constexpr int maximumLinkDepth = 32;
        auto resolved = file;

        for (int depth = 0; resolved.isSymbolicLink() && depth < maximumLinkDepth; ++depth)
            resolved = resolved.getLinkedTarget();

        return resolved;
    }

    // Those of the selectable depths that the format offers, as text, because they are compared
    // with the text of --bits and joined into messages.
    juce::StringArray bitDepthsOf (juce::AudioFormat& format)
    {
        juce::StringArray accepted;

        for (auto bits : selectableBitDepths)
            if (format.getPossibleBitDepths().contains (bits))
                accepted.add (juce::String (bits));

        return accepted;
    }

    // Expects a non-null info and a manager with the basic formats registered. The choice points
    // at a format the manager owns, so the manager must outlive it.
    OutputFormatChoice chooseFormat (const OutputFormatInfo* info, const juce::String& extension,
                                     const std::optional<juce::String>& bitsFlag, juce::AudioFormatManager& formats)
    {
        auto* format = formats.findFormatForFileExtension (extension);
        jassert (format != nullptr);   // the table lists only formats that registerBasicFormats() provides

        const auto acceptedBits = bitDepthsOf (*format);
        auto bits = info->defaultBits;

        if (bitsFlag.has_value())
        {
            // Compared as text after trimming, so " 24 " passes and "24.0" does not. The list is
            // joined up to its last entry, which follows "or": "16, 24 or 32" for WAV, "16 or 24"
            // for FLAC.
            if (! acceptedBits.contains (bitsFlag->trim()))
                CommandLineValues::failUsage ("--bits \"" + *bitsFlag + "\" is not accepted for " + info->name
                                              + " output; accepted " + acceptedBits.joinIntoString (", ", 0, acceptedBits.size() - 1)
                                              + " or " + acceptedBits[acceptedBits.size() - 1]);

            bits = bitsFlag->getIntValue();
        }

        return { format, bits, juce::String (info->name) == "WAV", info->name, describeBits (bits, info->name) };
    }
}

OutputFormatChoice chooseOutputFormat (const juce::File& output, const std::optional<juce::String>& bitsFlag,
                                       juce::AudioFormatManager& formats)
{
    // The file that is written decides: a link's own name may say otherwise.
    const auto target = resolveLinks (output);
    const auto extension = target.getFileExtension();
    const auto* info = findOutputFormat (extension);

    // A link's target gets its own message, since the extension complained about is not the one
    // the user typed.
    if (info == nullptr && target != output)
        CommandLineValues::failUsage ("output \"" + output.getFullPathName() + "\" is a symbolic link to \"" + target.getFullPathName()
                                      + "\", whose name gives no output format (\"" + extension + "\"); the file written decides the "
                                      + "format: accepted extensions " + acceptedExtensions().joinIntoString (", ")
                                      + " (or - for standard output)");

    if (info == nullptr)
        CommandLineValues::failUsage ("output \"" + output.getFullPathName() + "\": unknown output format \""
                                      + extension + "\"; accepted extensions: " + acceptedExtensions().joinIntoString (", "));

    // Both failures above leave the function, so info is not null here.
    return chooseFormat (info, extension, bitsFlag, formats);
}

OutputFormatChoice chooseStandardOutputFormat (const std::optional<juce::String>& bitsFlag, juce::AudioFormatManager& formats)
{
    // Relies on WAV being the first row of the table; without --bits this gives 32-bit float.
    return chooseFormat (&outputFormats[0], ".wav", bitsFlag, formats);
}

// Into FLAC, 8-bit input becomes 16, 20-bit becomes 24 and 32-bit integer stops at 24. Into WAV,
// 32-bit integer becomes 32-bit float. A float input into FLAC keeps the depth already chosen.
OutputFormatChoice keepInputDepth (const OutputFormatChoice& choice, int bits, bool isFloat)
{
    const auto offered = bitDepthsOf (*choice.format);
    auto kept = choice;

    // The smallest integer depth that holds the input's; above the largest, float where the
    // format holds it (the samples were rendered in float), else the largest.
    if (isFloat)
    {
        kept.bitsPerSample = offered.contains (juce::String (floatBits)) ? floatBits : choice.bitsPerSample;
    }
    else
    {
        // Preset to the largest depth for the case in which the loop finds none that is large
        // enough.
        kept.bitsPerSample = offered[offered.size() - 1].getIntValue();

        for (const auto& depth : offered)
        {
            if (depth.getIntValue() >= bits)
            {
                kept.bitsPerSample = depth.getIntValue();
                break;
            }
        }
    }

    // The copied description still names the old depth, so it is built again.
    kept.description = describeBits (kept.bitsPerSample, choice.formatName);
    return kept;
}

// This text repeats the extensions, depths and defaults of the tables above by hand; a change
// there has to be made here too.
juce::String describeOutputFormats()
{
    return CommandLineValues::helpLine ("OUT", "the format follows the extension: .wav (16, 24 or 32-bit float,")
        + CommandLineValues::helpLine ("", "default 32-bit float), .aif/.aiff (16 or 24-bit, default 24) or")
        + CommandLineValues::helpLine ("", ".flac (16 or 24-bit, default 24: FLAC cannot hold float samples);")
        + CommandLineValues::helpLine ("", "for a symbolic link, the extension of the file it points to. A")
        + CommandLineValues::helpLine ("", "replaced file keeps its mode and owner. - writes WAV to standard")
        + CommandLineValues::helpLine ("", "output, and every message then goes to standard error; a FIFO or")
        + CommandLineValues::helpLine ("", "a device named .wav is written the same way. Neither seeks, so")
        + CommandLineValues::helpLine ("", "the header announces no length (data size 0x7ffff000, as sox")
        + CommandLineValues::helpLine ("", "writes it): read to the end of the stream. Standard output")
        + CommandLineValues::helpLine ("", "redirected to a file gets the exact length at the end")
        + CommandLineValues::helpLine ("--bits 16|24|32", "bit depth of OUT: 16 and 24 are integer, 32 is float (WAV only)");
}

// Returns the file that links lead to, with true when it is written as a stream and false when it
// is replaced as a regular file. A null input skips the comparison with the output.
OutputLocation checkOutputLocation (const juce::File& output, const juce::File* input)
{
    if (input != nullptr && isSameFile (output, *input))
        CommandLineValues::failUsage ("output \"" + output.getFullPathName() + "\" is the input \""
                                      + input->getFullPathName() + "\" itself; give a different output file");

    const auto target = resolveLinks (output);
    const auto folder = target.getParentDirectory();

    if (target.isDirectory())
        failOutput (output, "is a folder; give a file name ending in " + acceptedExtensions().joinIntoString (", "));

    if (folder.existsAsFile())
        failOutput (output, "cannot be written: \"" + folder.getFullPathName() + "\" is a file, not a folder");

    if (! folder.isDirectory())
        failOutput (output, "cannot be written: the folder \"" + folder.getFullPathName() + "\" does not exist");

    // The limit counts bytes, not characters, so an accented letter may use two. pathconf gives -1
    // where there is no limit or it cannot tell, and the test is then skipped.
    const auto longest = pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    const auto nameBytes = target.getFileName().getNumBytesAsUTF8();

    if (longest > 0 && nameBytes > (size_t) longest)
        failOutput (output, "cannot be written: its name is " + juce::String ((int) nameBytes) + " bytes long, and the file system"
                                                                                                 " takes names of at most "
                        + juce::String ((int) longest));

    struct stat status
    {
    };

    // A failing stat is not an error here: an output that does not exist yet has no kind to check.
    if (stat (target.getFullPathName().toRawUTF8(), &status) == 0)
    {
        // Returns before the write-access tests on the folder, because no temporary file is made
        // beside a FIFO or a device.
        if (S_ISFIFO (status.st_mode) || S_ISCHR (status.st_mode))
            return { target, true };

        // Folders were refused above, so what is left besides regular files is a block device or a
        // socket.
        if (! S_ISREG (status.st_mode))
            failOutput (output, juce::String (S_ISBLK (status.st_mode) ? "is a block device" : "is a socket") + "; give a file, a FIFO or - for standard output");
    }

    // The temporary file is created in this folder and renamed there, so write access to an
    // existing target alone is not enough.
    if (! folder.hasWriteAccess())
        failOutput (output, "cannot be written: the folder \"" + folder.getFullPathName() + "\" is not writable");

    // Renaming needs permission on the folder and not on the file, so without this test a
    // write-protected file would be replaced.
    if (target.existsAsFile() && ! target.hasWriteAccess())
        failOutput (output, "is write-protected; it was left unchanged");

    return { target, false };
}

//==============================================================================
namespace
{
    // A hidden file beside the target, made here and made only once (so that no other can take
    // its name): "." + the target's name + "_temp" + a random part + its extension, with the mode
    // the user's umask gives a new file. Where that would be longer than the folder accepts, the
    // copy of the target's name is cut short, never the target's own. The random part comes from
    // JUCE's one shared generator, which a batch's threads must not use at once.
    juce::File makeHiddenTemporaryFileFor (const juce::File& target)
    {
        // Used where pathconf reports no limit.
        constexpr long defaultLongestName = 255;
        static std::mutex randomLock;
        const std::lock_guard<std::mutex> lock (randomLock);

        const auto folder = target.getParentDirectory();
        const auto longestName = pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        const auto longest = (size_t) (longestName > 0 ? longestName : defaultLongestName);
        const auto extension = target.getFileExtension();

        // Goes round again only when the name is already taken, each time with a new random part.
        for (;;)
        {
            // Eight hex digits make this tail 17 bytes long for ".wav"; with a limit of 255 and
            // the leading dot, 237 bytes remain for the stem.
            const auto tail = "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8)
                + extension;
            auto stem = target.getFileNameWithoutExtension();

            // Drops whole characters while counting bytes, so a multi-byte character is not split.
            while (stem.isNotEmpty() && 1 + stem.getNumBytesAsUTF8() + tail.getNumBytesAsUTF8() > longest)
                stem = stem.dropLastCharacters (1);

            const auto candidate = folder.getChildFile ("." + stem + tail);
            // O_EXCL makes creating the file and testing that its name is free one step, so two
            // threads or processes cannot both get the same name.
            const auto descriptor = open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

            if (descriptor >= 0)
            {
                // The empty file stays behind and keeps the name reserved until the constructor
                // opens it again by its path.
                close (descriptor);
                return candidate;
            }

            if (errno != EEXIST)
                failOutput (target, "cannot be written: " + describeError());
        }
    }

    // The mode and owner of the file the temporary replaces: the owner where the user may set it
    // (root any, others a group of their own), else the new file stays the user's.
    void takeOverAttributes (const juce::File& replaced, const juce::File& temporary)
    {
        struct stat status
        {
        };

        // With no regular file to replace, the temporary keeps the mode and owner it was created
        // with.
        if (stat (replaced.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
            return;

        const auto* path = temporary.getFullPathName().toRawUTF8();

        // Tries owner and group together, then the group alone, where -1 leaves the owner
        // unchanged. A refusal of both does not stop the output.
        if (chown (path, status.st_uid, status.st_gid) != 0)
            juce::ignoreUnused (chown (path, (uid_t) -1, status.st_gid));

        // Done after chown, because a change of owner can clear the set-user-ID and set-group-ID
        // bits.
        juce::ignoreUnused (chmod (path, status.st_mode & 07777));
    }
}

// The temporary file exists before the body runs, while the target itself is not touched until
// commit.
AudioFileOutput::AudioFileOutput (const juce::File& targetFile, const OutputFormatChoice& choice,
                                  double sampleRate, int numChannels)
    : target (targetFile),
      temporary (targetFile, makeHiddenTemporaryFileFor (targetFile)),
      removedOnFault (temporary.getFile())
{
    // Held here until a writer exists, since createWriterFor leaves the stream with its caller
    // when it returns null; the failure below then still closes the file.
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        failOutput (target, "cannot be written: " + stream->getStatus().getErrorMessage());

    // WAV has a writer of our own, whose float header strict readers accept.
    if (choice.isWav)
        writer = std::make_unique<WavFileWriter> (stream.get(), sampleRate, numChannels, choice.bitsPerSample, true);
    else
        writer.reset (choice.format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                      choice.bitsPerSample, {}, 0));

    // clang-format off
    if (writer == nullptr)
        failOutput (target, "cannot hold " + juce::String (numChannels == 1 ? "mono " : "stereo ") + choice.description
                            + " at " + CommandLineValues::formatNumber (sampleRate) + " Hz; try a .wav output");
    // clang-format on

    stream.release();   // the writer owns the stream now
}

// Expects the number of samples written per channel. The steps depend on their order: finish the
// file, read it back, copy the attributes, rename.
void AudioFileOutput::commit (juce::int64 expectedLength)
{
    // Taken now because the writer is gone by the time the file is read back.
    const auto numChannels = (int) writer->getNumChannels();
    auto finished = true;

    // The WAV writer reports whether finishing worked. The other writers finish in their
    // destructors, which report nothing, so for them the check below has to find a failure.
    if (auto* wav = dynamic_cast<WavFileWriter*> (writer.get()))
        finished = wav->finish();

    writer.reset();   // finishes the file: the formats write their headers and last frames here

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // A full disk shows up here as a file that cannot be opened or that is shorter than expected.
    // A failed finish gives null and ends in the same message.
    std::unique_ptr<juce::AudioFormatReader> check (finished ? formats.createReaderFor (temporary.getFile()) : nullptr);

    if (check == nullptr || check->lengthInSamples != expectedLength || (int) check->numChannels != numChannels)
        failOutput (target, "could not be written completely (is the disk full?); it was left unchanged");

    // Closes the temporary file before it is renamed.
    check.reset();
    // Set before the rename, so the target does not appear under its name with the wrong mode for
    // a moment.
    takeOverAttributes (target, temporary.getFile());

    // Both names are in one folder, so the rename replaces the target in one step: others see the
    // old file or the complete new one. If it fails, the old file is still there.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        failOutput (target, "could not be replaced by the new file (" + describeError() + "); it was left unchanged");
}

//==============================================================================
StreamedOutput::StreamedOutput (const OutputFormatChoice& choice, double sampleRate, int numChannels)
    : name ("standard output")
{
    // An empty text means the descriptor can be used. The exact words "is a terminal" are compared
    // below to choose the usage error, so they must stay the same as in describeUnusable.
    const auto problem = StandardStreams::describeUnusable (STDOUT_FILENO, true);
    const auto message = "standard output " + problem + "; \"-\" as OUT writes WAV audio into a pipe or a file, "
                                                        "e.g. velorina-render in.wav - | sox -t wav - out.flac";

    // A terminal is a mistake of the command line; a closed standard output one of what runs it.
    if (problem == "is a terminal")
        CommandLineValues::failUsage (message);

    if (problem.isNotEmpty())
        CommandLineValues::fail (message, CommandLineValues::fileErrorExitCode);

    // Passed as not owned: the descriptor belongs to the process and is not this stream's to
    // close.
    start (STDOUT_FILENO, false, choice, sampleRate, numChannels);
}

// For a target that checkOutputLocation has found to be a FIFO or a character device; its links
// are already resolved.
StreamedOutput::StreamedOutput (const juce::File& target, const OutputFormatChoice& choice, double sampleRate, int numChannels)
    : name (target.getFullPathName())
{
    struct stat status
    {
    };
    // Serves the wording of the message below and nothing else.
    const auto kind = juce::String (stat (name.toRawUTF8(), &status) == 0 && S_ISCHR (status.st_mode) ? "a device" : "a FIFO");

    if (! choice.isWav)
        failOutput (target, "is " + kind + ", which is written in order as a stream, and only WAV can be: give it a name ending in .wav");

    // Not blocking: a FIFO opens only once its reader has, which is waited for here, a signal
    // ending the wait.
    constexpr int readerPollMs = 50;
    int descriptor;

    // Without a reader, a non-blocking open of a FIFO fails at once with ENXIO. That and an
    // interrupted call lead to another try after 50 ms; other errors end the wait.
    while ((descriptor = open (name.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
    {
        if (errno != ENXIO && errno != EINTR)
            failOutput (target, "cannot be written: " + describeError());

        // Tested on each round, so a signal ends a wait for a reader that does not come.
        if (ScopedInterruptHandler::requested())
            ScopedInterruptHandler::fail ("nothing was written");

        juce::Thread::sleep (readerPollMs);
    }

    // isatty needs an open descriptor, so this cannot be tested earlier. No stream owns the
    // descriptor yet, so it is closed by hand before failing.
    if (isatty (descriptor) != 0)
    {
        close (descriptor);
        failOutput (target, "is a terminal; give a file, a FIFO or - for standard output");
    }

    start (descriptor, true, choice, sampleRate, numChannels);
}

// Both constructors end here, once their descriptor is known to be usable.
void StreamedOutput::start (int descriptor, bool ownsDescriptor, const OutputFormatChoice& choice, double sampleRate, int numChannels)
{
    auto* stream = new DescriptorOutputStream (descriptor, ownsDescriptor);
    // The writer takes over the stream. Whether the output can seek back decides if the length in
    // the header can be corrected at the end, as for standard output redirected to a file; a pipe
    // keeps the unknown length.
    writer = std::make_unique<WavFileWriter> (stream, sampleRate, numChannels, choice.bitsPerSample, stream->canSeekBack());
}

// The expected length goes unused, since a pipe cannot be read back for a check. The result of
// finish is the one test here, and what has already gone out cannot be recalled.
void StreamedOutput::commit (juce::int64)
{
    if (! writer->finish())
        CommandLineValues::fail ("writing to " + name + " failed (was the reading end of the pipe closed?)",
                                 CommandLineValues::fileErrorExitCode);
}
