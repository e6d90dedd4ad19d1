/*
 * Chooses an output's format and bit depth, checks that it may be written, and carries the
 * rendered samples to a file or to standard output. One table drives the formats: the extension
 * picks a row, and the row gives the default depth. checkOutputLocation() hands on the file with
 * its links resolved, and an AudioFileOutput then writes under a temporary name until commit() has
 * closed the file, read it back and compared it with what was expected. Standard output has no
 * such second step: its bytes are gone once written, so commit() there can only report whether
 * finishing worked.
 */
#include "AudioFileOutput.h"
#include "CommandLineValues.h"
#include "StandardStreams.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // One row per format. The name is more than message text: chooseFormat() compares it with
    // "WAV" to set isWav.
    struct OutputFormatInfo
    {
        const char* name;
        // Separated by spaces, in lower case and with their dots. Only the extension looked up is
        // lowered, so an upper-case entry here would not match.
        const char* extensions;
        // Must be a depth the format can write, since only a depth given with --bits is checked
        // against the accepted ones.
        int defaultBits;
    };

    // FLAC and AIFF hold integer samples only, so they default to 24 bits; WAV keeps 32-bit float.
    constexpr OutputFormatInfo outputFormats[] {
        { "WAV", ".wav", 32 },
        { "AIFF", ".aif .aiff", 24 },
        { "FLAC", ".flac", 24 },
    };

    // What --bits may name before the format narrows it. The order is also the order in the error
    // message, and 32 is read as float by describeBits() and isFloat().
    constexpr int selectableBitDepths[] { 16, 24, 32 };

    // Returns null for an extension in no row, the empty one included.
    const OutputFormatInfo* findOutputFormat (const juce::String& extension)
    {
        // Whole entries are compared, whatever the case of the extension: ".AIFF" becomes ".aiff"
        // and finds the AIFF row, while ".ai" finds none.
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

    // 32 bits with "WAV" gives "32-bit float WAV"; 24 bits with "FLAC" gives "24-bit FLAC".
    juce::String describeBits (int bits, const juce::String& formatName)
    {
        return juce::String (bits) + "-bit " + (bits == 32 ? "float " : "") + formatName;
    }

    // Does not return, so the checks that call it need no branch for what follows.
    [[noreturn]] void failOutput (const juce::File& file, const juce::String& problem)
    {
        CommandLineValues::fail ("output \"" + file.getFullPathName() + "\" " + problem,
                                 CommandLineValues::fileErrorExitCode);
    }

    // False when either file cannot be looked up, so an output that does not exist yet never
    // counts as the input.
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        struct stat statusA
        {
        }, statusB {};

        // Inode numbers are unique only within one device, so both numbers have to agree.
        return stat (a.getFullPathName().toRawUTF8(), &statusA) == 0
            && stat (b.getFullPathName().toRawUTF8(), &statusB) == 0
            && statusA.st_dev == statusB.st_dev
            && statusA.st_ino == statusB.st_ino;
    }

    // Follows a chain of links one step at a time; a file that is no link comes back unchanged.
    juce::File resolveLinks (const juce::File& file)
    {
        // Ends the loop for links that point at each other. A chain longer than this comes back
        // still a link.
        constexpr int maximumLinkDepth = 32;
        auto resolved = file;

        for (int depth = 0; resolved.isSymbolicLink() && depth < maximumLinkDepth; ++depth)
            resolved = resolved.getLinkedTarget();

        return resolved;
    }
}

namespace
{
    // `info` must not be null. The format in the result belongs to `formats`, which therefore has
    // to outlive the choice and any use of it.
    OutputFormatChoice chooseFormat (const OutputFormatInfo* info, const juce::String& extension,
                                     const std::optional<juce::String>& bitsFlag, juce::AudioFormatManager& formats)
    {
        auto* format = formats.findFormatForFileExtension (extension);
        jassert (format != nullptr);   // the table lists only formats that registerBasicFormats() provides

        juce::StringArray acceptedBits;

        // Keeps the depths that both the list above and the JUCE format offer, so 32 drops out for
        // FLAC.
        for (auto bits : selectableBitDepths)
            if (format->getPossibleBitDepths().contains (bits))
                acceptedBits.add (juce::String (bits));

        auto bits = info->defaultBits;

        if (bitsFlag.has_value())
        {
            // The text is compared, not its value: " 24 " passes once trimmed, while "024" and
            // "24.0" are refused. getIntValue() below therefore only sees a number from the list.
            if (! acceptedBits.contains (bitsFlag->trim()))
                CommandLineValues::failUsage ("--bits \"" + *bitsFlag + "\" is not accepted for " + info->name
                                              + " output; accepted " + acceptedBits.joinIntoString (", ", 0, acceptedBits.size() - 1)
                                              + " or " + acceptedBits[acceptedBits.size() - 1]);

            bits = bitsFlag->getIntValue();
        }

        return { format, bits, juce::String (info->name) == "WAV", describeBits (bits, info->name) };
    }
}

OutputFormatChoice chooseOutputFormat (const juce::File& output, const std::optional<juce::String>& bitsFlag,
                                       juce::AudioFormatManager& formats)
{
    const auto extension = output.getFileExtension();
    const auto* info = findOutputFormat (extension);

    // Ends here for a missing or unknown extension, so chooseFormat() gets a row that exists.
    if (info == nullptr)
        CommandLineValues::failUsage ("output \"" + output.getFullPathName() + "\": unknown output format \""
                                      + extension + "\"; accepted extensions: " + acceptedExtensions().joinIntoString (", "));

    return chooseFormat (info, extension, bitsFlag, formats);
}

OutputFormatChoice chooseStandardOutputFormat (const std::optional<juce::String>& bitsFlag, juce::AudioFormatManager& formats)
{
    // Relies on WAV being the table's first row.
    return chooseFormat (&outputFormats[0], ".wav", bitsFlag, formats);
}

// The extensions, depths and defaults are written out by hand, so a change to outputFormats or
// selectableBitDepths has to be repeated here.
juce::String describeOutputFormats()
{
    return CommandLineValues::helpLine ("OUT", "the format follows the extension: .wav (16, 24 or 32-bit float,")
        + CommandLineValues::helpLine ("", "default 32-bit float), .aif/.aiff (16 or 24-bit, default 24) or")
        + CommandLineValues::helpLine ("", ".flac (16 or 24-bit, default 24: FLAC cannot hold float samples);")
        + CommandLineValues::helpLine ("", "- writes WAV to standard output (no seeking), and every message")
        + CommandLineValues::helpLine ("", "then goes to standard error")
        + CommandLineValues::helpLine ("--bits 16|24|32", "bit depth of OUT: 16 and 24 are integer, 32 is float (WAV only)");
}

juce::File checkOutputLocation (const juce::File& output, const juce::File* input)
{
    // A null input skips this comparison. stat() follows links, so the output can be tested before
    // its links are resolved.
    if (input != nullptr && isSameFile (output, *input))
        CommandLineValues::failUsage ("output \"" + output.getFullPathName() + "\" is the input \""
                                      + input->getFullPathName() + "\" itself; give a different output file");

    // Moving a file onto a symbolic link replaces the link itself; resolving it first keeps the
    // link and replaces the file behind it. The messages below still name the output as it was
    // given.
    const auto target = resolveLinks (output);
    const auto folder = target.getParentDirectory();

    if (target.isDirectory())
        failOutput (output, "is a folder; give a file name ending in " + acceptedExtensions().joinIntoString (", "));

    // isDirectory() is false both for a plain file and for a missing path, so the plain file is
    // tested first to get its own message.
    if (folder.existsAsFile())
        failOutput (output, "cannot be written: \"" + folder.getFullPathName() + "\" is a file, not a folder");

    if (! folder.isDirectory())
        failOutput (output, "cannot be written: the folder \"" + folder.getFullPathName() + "\" does not exist");

    // Needed even when the target exists, because the temporary file is created in this folder and
    // then renamed there.
    if (! folder.hasWriteAccess())
        failOutput (output, "cannot be written: the folder \"" + folder.getFullPathName() + "\" is not writable");

    // Renaming over a file asks for write access to the folder only, so without this test a
    // read-only target would be replaced.
    if (target.existsAsFile() && ! target.hasWriteAccess())
        failOutput (output, "is write-protected; it was left unchanged");

    return target;
}

//==============================================================================
namespace
{
    // Used when pathconf() fails or reports no limit, both of which give -1.
    constexpr long defaultLongestName = 255;

    // The longest file name the target's folder accepts, in bytes.
    size_t longestNameIn (const juce::File& folder)
    {
        const auto longest = pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        return (size_t) (longest > 0 ? longest : defaultLongestName);
    }

    // A hidden file beside the target: "." + the target's name + "_temp" + a random part + its
    // extension. Where that would be longer than the folder accepts, the copy of the target's name
    // is cut short, never the target's own. The random part comes from JUCE's one shared
    // generator, which a batch's threads must not use at once.
    juce::File hiddenTemporaryFileFor (const juce::File& target)
    {
        static std::mutex randomLock;
        const std::lock_guard<std::mutex> lock (randomLock);

        const auto folder = target.getParentDirectory();
        const auto longest = longestNameIn (folder);
        const auto extension = target.getFileExtension();

        for (;;)
        {
            // Padding makes the random part eight digits: 0x1f gives "_temp0000001f". The
            // extension has to stay last, because commit() lets JUCE pick a reader by the file's
            // extension.
            const auto tail = "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8)
                + extension;
            auto stem = target.getFileNameWithoutExtension();

            // Counts bytes but drops whole characters, so no multi-byte character is split. With
            // ".wav" and a limit of 255 the tail takes 17 bytes and the dot 1, which leaves 237
            // for the stem. An empty stem ends the loop even if the tail alone is too long.
            while (stem.isNotEmpty() && 1 + stem.getNumBytesAsUTF8() + tail.getNumBytesAsUTF8() > longest)
                stem = stem.dropLastCharacters (1);

            const auto candidate = folder.getChildFile ("." + stem + tail);

            if (! candidate.exists())
                return candidate;
        }
    }
}

// The writer is declared after the temporary file and so destroyed before it: when a render is
// abandoned, the file is closed first and then deleted by juce::TemporaryFile.
AudioFileOutput::AudioFileOutput (const juce::File& targetFile, const OutputFormatChoice& choice,
                                  double sampleRate, int numChannels)
    : target (targetFile),
      temporary (targetFile, hiddenTemporaryFileFor (targetFile))
{
    // Held here until a writer exists, so that the stream is still freed when the format refuses
    // the rate, channels or depth and returns null.
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        failOutput (target, "cannot be written: " + stream->getStatus().getErrorMessage());

    // WAV has a writer of our own, whose float header strict readers accept.
    if (choice.isWav)
        writer = std::make_unique<WavFileWriter> (stream.get(), sampleRate, numChannels, choice.bitsPerSample,
                                                  std::nullopt, true);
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

void AudioFileOutput::commit (juce::int64 expectedLength)
{
    // Read now, because the writer is gone by the time the file is checked.
    const auto numChannels = (int) writer->getNumChannels();
    auto finished = true;

    // Only the WAV writer reports here whether finishing worked; for the other formats the check
    // of the finished file has to show it.
    if (auto* wav = dynamic_cast<WavFileWriter*> (writer.get()))
        finished = wav->finish();

    writer.reset();   // finishes the file: the formats write their headers and last frames here

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // A failed finish() leaves this null and so ends in the same error as a file that cannot be
    // read.
    std::unique_ptr<juce::AudioFormatReader> check (finished ? formats.createReaderFor (temporary.getFile()) : nullptr);

    // The length and channel count catch a file that opens but was cut short. This comes before
    // the move, so the target has not been touched yet.
    if (check == nullptr || check->lengthInSamples != expectedLength || (int) check->numChannels != numChannels)
        failOutput (target, "could not be written completely (is the disk full?); it was left unchanged");

    // Closes the reader's hold on the file before it is moved.
    check.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        failOutput (target, "could not be replaced by the new file; it was left unchanged");
}

//==============================================================================
StandardOutput::StandardOutput (const OutputFormatChoice& choice, double sampleRate, int numChannels,
                                std::optional<juce::int64> expectedLength)
{
    // Tested before the writer is made, so that no audio bytes reach the terminal.
    if (StandardOutputStream::isTerminal())
        CommandLineValues::failUsage ("standard output is a terminal; \"-\" as OUT writes WAV audio into a pipe or a file, "
                                      "e.g. velorina-render in.wav - | sox -t wav - out.flac");

    writer = std::make_unique<WavFileWriter> (new StandardOutputStream(), sampleRate, numChannels, choice.bitsPerSample,
                                              expectedLength, false);
}

// The length is ignored, as nothing can be read back from a pipe; the result of finish() is the
// only evidence.
void StandardOutput::commit (juce::int64)
{
    if (! writer->finish())
        CommandLineValues::fail ("writing to standard output failed (was the reading end of the pipe closed?)",
                                 CommandLineValues::fileErrorExitCode);
}
