/*
 * Draws the plugin's editor into a PNG without opening it for a user. The run function checks the
 * output name, size and level, sets the parameters on a new processor, feeds it a short sine, then
 * takes a snapshot of the editor and writes it through a temporary file. The order matters:
 * parameters must stand before the tone is processed, and the tone must have passed before the
 * editor reads its meters. Bad input ends the command with a usage or file error.
 */
#include "Commands.h"
#include "commandline/CommandLineValues.h"
#include "commandline/ParameterFlags.h"
#include "editor/PluginEditor.h"
#include "editor/ScaledPanel.h"
#include "editor/WindowShape.h"
#include "state/ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // Enough drive and level that the tubes glow well: frame 9 of 15 at the default level.
    const ParameterFlags::DefaultValues screenshotSetting {
        { ParameterIDs::saturation, 8.0f },
        { ParameterIDs::intensity, 60.0f },
    };

    constexpr double defaultLevelDb = -3.0;
    // The minimum is also the floor for silence: feedTone hands it to decibelsToGain, which
    // returns a gain of 0 at that value, so --level -100 feeds digital silence.
    constexpr double minimumLevelDb = -100.0, maximumLevelDb = 0.0;
    using WindowShape::minimumWidth, WindowShape::minimumHeight, WindowShape::maximumWidth, WindowShape::maximumHeight;

    // The window keeps its width at a fixed ratio of its height; a picture of any other shape
    // would stretch the knobs into ovals, so such sizes are refused. Whole pixels cannot hold the
    // ratio exactly: a width within a pixel of it is the window's shape.
    constexpr double editorAspectRatio = WindowShape::aspectRatio;
    // Rounding a width to whole pixels moves it by half a pixel at most, so a correctly rounded
    // size passes with room to spare.
    constexpr double aspectTolerancePixels = 1.0;

    juce::String sizeText (int width, int height) { return juce::String (width) + "x" + juce::String (height); }

    constexpr double sampleRate = 48000.0;
    // 8 blocks of 512 samples are 4096 samples, about 85 ms at 48 kHz or nearly 19 periods of the
    // tone.
    constexpr int blockSize = 512, numBlocks = 8;
    constexpr double toneHz = 220.0;

    // What the command line asked for; the initial values stand for flags that are not given.
    struct Options
    {
        juce::File output;
        ScaledPanel window;   // the design size unless --size says otherwise
        double levelDb = defaultLevelDb;
        bool stars = false;
    };

    juce::StringArray acceptedFlags()
    {
        auto names = ParameterFlags::getFlagNames();
        names.addArray ({ "--size", "--level", "--stars" });
        return names;
    }

    // Splits at the first x, so 600x1048 gives 600 and 1048, and a second x would stay in the text
    // parsed as the height. Each side is checked against its own range first, then both together
    // against the window's shape.
    void parseSize (const juce::String& text, Options& options)
    {
        const auto accepted = "WxH with W from " + juce::String (minimumWidth) + " to " + juce::String (maximumWidth)
            + " and H from " + juce::String (minimumHeight) + " to " + juce::String (maximumHeight);

        if (! text.containsChar ('x'))
            CommandLineValues::failUsage ("--size \"" + text + "\" is not a size; accepted " + accepted);

        options.window.width = CommandLineValues::parseInteger ("--size width", text.upToFirstOccurrenceOf ("x", false, false),
                                                                minimumWidth, maximumWidth);
        options.window.height = CommandLineValues::parseInteger ("--size height", text.fromFirstOccurrenceOf ("x", false, false),
                                                                 minimumHeight, maximumHeight);

        if (std::abs (options.window.width - editorAspectRatio * options.window.height) > aspectTolerancePixels)
        {
            // Each suggestion keeps one side as given and works out the other from the ratio. The
            // limits stop the message from naming a side outside the accepted range.
            const auto heightForWidth = juce::jlimit (minimumHeight, maximumHeight, juce::roundToInt (options.window.width / editorAspectRatio));
            const auto widthForHeight = juce::jlimit (minimumWidth, maximumWidth, juce::roundToInt (options.window.height * editorAspectRatio));

            CommandLineValues::failUsage ("--size " + text + " is not the editor's shape: the window keeps its width at "
                                          + juce::String (editorAspectRatio) + " of its height; for width "
                                          + juce::String (options.window.width) + " give " + sizeText (options.window.width, heightForWidth)
                                          + ", for height " + juce::String (options.window.height) + " give "
                                          + sizeText (widthForHeight, options.window.height));
        }
    }

    // Resolves the name against the working directory and checks it before a processor is made, so
    // a name that cannot work costs no rendering. The extension test ignores case, so OUT.PNG
    // passes too.
    juce::File checkedOutput (const juce::String& name)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);

        if (! file.hasFileExtension ("png"))
            CommandLineValues::failUsage ("the screenshot \"" + name + "\" must be a .png file");

        if (file.isDirectory())
            CommandLineValues::failUsage ("the screenshot \"" + name + "\" is a folder; give a file name ending in .png");

        // A missing folder is not created. It counts as a file error rather than a usage error,
        // hence the other exit code.
        if (! file.getParentDirectory().isDirectory())
            CommandLineValues::fail ("cannot write \"" + file.getFullPathName() + "\": the folder \""
                                         + file.getParentDirectory().getFullPathName() + "\" does not exist",
                                     CommandLineValues::fileErrorExitCode);
        return file;
    }

    // A few blocks of a sine at the given peak level, so that the meters read it.
    void feedTone (VelorinaAudioProcessor& processor, double levelDb)
    {
        // The processor must be prepared before its first block, with the same rate and block size
        // as the blocks below.
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // The default of -3 dB gives an amplitude of about 0.708.
        const auto amplitude = (float) juce::Decibels::decibelsToGain (levelDb, minimumLevelDb);
        const auto phaseStep = juce::MathConstants<double>::twoPi * toneHz / sampleRate;

        // The sample count runs on across blocks to keep the phase continuous. A block holds about
        // 2.35 periods, so restarting the count at each block would put a jump in the tone at
        // every boundary.
        for (int block = 0, sample = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, amplitude * (float) std::sin (phaseStep * sample));

            // The processor works in place and leaves its output in the buffer, which is why both
            // channels are filled anew for each block.
            processor.processBlock (buffer, midi);
        }
    }

    // The editor reads and writes the user's window-size file in the temporary folder; a picture
    // must leave it alone, so the editor sees a folder of its own while it exists.
    class ScopedPrivateTemporaryFolder
    {
    public:
        // The members are set before this body runs, so the folder's path and the old TMPDIR value
        // are taken before the variable changes. The variable belongs to the whole process, not
        // just to the editor.
        ScopedPrivateTemporaryFolder()
            : previous (std::getenv ("TMPDIR")), hadPrevious (std::getenv ("TMPDIR") != nullptr)
        {
            // createTempFile only picks an unused name; the folder does not exist until this call.
            folder.createDirectory();
            ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedPrivateTemporaryFolder()
        {
            // A String holds the same empty text for an unset variable and an empty one, so the
            // flag decides whether TMPDIR is set back or removed.
            if (hadPrevious)
                ::setenv ("TMPDIR", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("TMPDIR");

            folder.deleteRecursively();
        }

    private:
        const juce::File folder = juce::File::createTempFile ("velorina-screenshot");
        const juce::String previous;
        // Whether TMPDIR was set at all, even to an empty value.
        const bool hadPrevious;
    };

    juce::Image renderEditor (VelorinaAudioProcessor& processor, const Options& options)
    {
        // Declared first so that it is destroyed last: the editor below is deleted while TMPDIR
        // still points at the private folder, so whatever it saves on closing lands there.
        const ScopedPrivateTemporaryFolder privateFolder;
        // The caller owns the editor that the processor creates; it is deleted when this function
        // returns.
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
        // Casting to a reference throws std::bad_cast if the processor made another kind of
        // editor, so no null check is needed.
        auto& editor = dynamic_cast<VelorinaAudioProcessorEditor&> (*created);

        editor.stopTimer();   // one tick by hand below; the picture shows exactly that state
        editor.setSize (options.window.width, options.window.height);

        for (auto* star : editor.starButtons())
            star->setToggleState (options.stars, juce::dontSendNotification);

        editor.timerCallback();
        // At scale 1 each unit of the editor becomes one pixel, so the picture has exactly the
        // size asked for.
        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

        // The processor must forget its active editor before the editor is deleted, or it would
        // keep a dangling pointer. The image holds its own pixels and outlives the editor.
        processor.editorBeingDeleted (created.get());
        return image;
    }

    // Writes to a temporary file and swaps it in only once it is complete, so a failure at any
    // earlier step leaves an existing picture as it was.
    void writePng (const juce::Image& image, const juce::File& target)
    {
        juce::TemporaryFile temporary (target);
        auto failWrite = [&target] {
            CommandLineValues::fail ("cannot write \"" + target.getFullPathName() + "\"; it was left unchanged",
                                     CommandLineValues::fileErrorExitCode);
        };

        {
            // The inner scope closes the stream before the temporary file replaces the target.
            juce::FileOutputStream stream (temporary.getFile());

            if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
                failWrite();

            // Buffered bytes reach the disk here, so an error such as a full disk shows in the
            // status checked next and not after the swap.
            stream.flush();

            if (stream.getStatus().failed())
                failWrite();
        }

        if (! temporary.overwriteTargetFileWithTemporary())
            failWrite();
    }
}

CommandWithHelp makeScreenshotCommand()
{
    // Needs a processor of its own because the parameter help is read from live parameters. The
    // limits come from the constants that the parser uses, so help and checks agree.
    const auto help = [] {
        VelorinaAudioProcessor processorForHelp;

        // clang-format off
        return CommandLineValues::helpLine ("--size WxH", "window size: " + sizeText (minimumWidth, minimumHeight) + " to "
                                              + sizeText (maximumWidth, maximumHeight) + " (default), in the window's shape:")
             + CommandLineValues::helpLine ("", "W = " + juce::String (editorAspectRatio) + " x H within a pixel, e.g. 600x1048;"
                                                " other shapes are refused")
             + CommandLineValues::helpLine ("--level DB", "peak level of the 220 Hz tone fed to the processor: "
                                            + CommandLineValues::formatNumber (minimumLevelDb) + " to "
                                            + CommandLineValues::formatNumber (maximumLevelDb) + " dBFS (default "
                                            + CommandLineValues::formatNumber (defaultLevelDb) + ")")
             + CommandLineValues::helpLine ("--stars", "all five star buttons switched on")
             + ParameterFlags::describe (processorForHelp.parameters, screenshotSetting);
        // clang-format on
    };

    const auto run = [] (const juce::ArgumentList& commandLine) {
        auto arguments = commandLine;
        Options options;
        // A switch without a value, taken out before the remaining flags are parsed.
        options.stars = arguments.removeOptionIfFound ("--stars");

        const CommandLineValues::ParsedFlags flags (arguments, 1, acceptedFlags());

        if (flags.getPositionals().size() != 1)
            CommandLineValues::failUsage ("--screenshot expects one file, OUT.png, but got "
                                          + juce::String (flags.getPositionals().size()));

        options.output = checkedOutput (flags.getPositionals()[0]);

        if (const auto size = flags.getValue ("--size"))
            parseSize (*size, options);

        if (const auto level = flags.getValue ("--level"))
            options.levelDb = CommandLineValues::parseNumber ("--level", *level, minimumLevelDb, maximumLevelDb, "dBFS");

        VelorinaAudioProcessor processor;
        // Parameters without a flag of their own start from the screenshot setting where it lists
        // them.
        ParameterFlags::apply (processor.parameters, flags, screenshotSetting);
        feedTone (processor, options.levelDb);

        writePng (renderEditor (processor, options), options.output);
        std::cout << "wrote " << options.output.getFullPathName() << ": " << options.window.width << " x "
                  << options.window.height << ", " << ParameterFlags::summarise (processor.parameters) << std::endl;
    };

    return { { "--screenshot", "--screenshot OUT.png [--size WxH] [--level DB] [--stars] [parameter flags]", "Renders the editor, fed a tone so that the tubes glow, into a PNG picture", {}, run },
             help };
}
