/*
 * Prints the complete help: the list of commands, a general description, the long help of each
 * command, then the exit codes, warnings and examples. Short fixed texts are kept as constants,
 * while flag ranges and defaults are asked of each command as the help is printed. The order of
 * the sections and the blank lines between them are part of the result, since the man page is made
 * from this text. The constants don't end in a newline; the printing code adds it.
 */
#include "Commands.h"
#include "commandline/CommandLineValues.h"

namespace
{
    // Printed after the list of commands; the man page makes its DESCRIPTION of it.
    constexpr const char* description =
        "It runs the very processor that the VST3 and LV2 plug-ins load on audio files, pipes and a\n"
        "built-in demo signal, as fast as the machine allows, so that a render gives the samples a\n"
        "host would play, time-aligned. It also draws the editor into a picture and lists what a host\n"
        "sees of the plug-in. Flags and files may come in any order, but after -- every word is a\n"
        "file name.";

    // clang-format off
    // The man page makes a section of each heading; an example's command is indented by four spaces.
    constexpr const char* closingSections =
        "Environment:\n"
        "  TMPDIR  the folder in which --screenshot makes a scratch folder for the editor's\n"
        "          window-size file (default /tmp), so that a picture leaves the user's own alone\n"
        "\n"
        "Files:\n"
        "  .NAME_tempXXXXXXXX.EXT  OUT while it is written: a hidden file beside OUT, renamed to OUT\n"
        "                          once the render is complete, removed when it fails or is stopped\n"
        "\n"
        "Examples:\n"
        "  A file saturated at drive 6, 70 % wet, 8x oversampled, with the level the drive takes\n"
        "  made up:\n"
        "    velorina-render in.wav out.wav --saturation 6 --intensity 70 --oversampling 8x \\\n"
        "        --auto-gain on\n"
        "  Every audio file below stems/, into rendered/ with the same tree, named with -tube, eight\n"
        "  at a time:\n"
        "    velorina-render stems/ --out-dir rendered --suffix -tube --recursive --jobs 8 \\\n"
        "        --saturation 4 --intensity 60\n"
        "  In a pipeline, from FLAC to FLAC:\n"
        "    sox in.flac -t wav - | velorina-render - - --saturation 5 --intensity 80 |\n"
        "        sox -t wav - out.flac\n"
        "  Files whose names start with a dash: the flags first, then --:\n"
        "    velorina-render --saturation 3 --intensity 50 -- -x.wav -y.wav\n"
        "  The demo, into a folder that is made for it:\n"
        "    velorina-render --demo out/demo.flac\n"
        "\n"
        "See also:\n"
        "  velorina(1), sox(1), lv2apply(1), ecasound(1)";
    // clang-format on
}

// Both arguments are kept by reference and read only when the help is printed. They must therefore
// outlive the command and stay where they are. In return, commands added after this call still
// show up, so it doesn't matter when the help command itself is registered.
juce::ConsoleApplication::Command makeHelpCommand (const juce::ConsoleApplication& application,
                                                   const std::vector<CommandWithHelp>& commands)
{
    // The bar separates two spellings of the same command. The empty fourth field is JUCE's long
    // description, which stays unused here because the long texts come from makeHelp.
    return { "--help|-h",
             "--help",
             "Lists the commands with every flag, its range and its default",
             {},
             [&application, &commands] (const juce::ArgumentList& arguments) {
                 // The name and version are macros that expand to string literals, so they join
                 // with the text after them into one literal.
                 std::cout << JucePlugin_Name " " JucePlugin_VersionString
                                              ": renders audio through the plug-in's own processor.\n\nUsage:\n";
                 // Lists what is registered in the application, with one short description each,
                 // including commands that have no entry in the vector.
                 application.printCommandList (arguments);
                 std::cout << "\n"
                           << description << "\n\n";

                 // Each makeHelp call builds its text on the spot, so the cost of reading the
                 // parameters is paid here and not when the commands are set up. In the text after
                 // the loop, the codes for file and usage errors and the base for signals come
                 // from constants, but the examples are written out: 130 is 128 + 2 for SIGINT,
                 // 143 is 128 + 15 for SIGTERM. If the base changes, these must be changed by
                 // hand. The numbers for SIGUSR1 and SIGALRM follow Linux, where they are 10 and
                 // 14.
                 for (const auto& entry : commands)
                     std::cout << "velorina-render " << entry.command.argumentDescription << "\n"
                               << entry.makeHelp() << "\n\n";

                 // clang-format off
                 std::cout << "-h is short for --help, -V for --version.\n\n"
                           << "Exit status: 0 done (also with the warnings below), " << CommandLineValues::fileErrorExitCode
                           << " a file could not be read, processed or\n"
                              "written (nothing is written then), " << CommandLineValues::usageErrorExitCode << " a wrong command line, "
                           << CommandLineValues::signalExitCodeBase << " + the signal's number when a\n"
                              "signal that ends a program by default stopped the render (130 Ctrl-C, 129 a closed\n"
                              "terminal, 131 SIGQUIT, 143 SIGTERM, 138 SIGUSR1, 142 SIGALRM ...), which then removes what\n"
                              "it had begun to write; a fault removes it too before the program ends.\n\n"
                              "Warnings: a render still exits 0 when it warns, on standard error and in each file's\n"
                              "\"warnings\" in --json: integer samples clipped; input samples that are not finite\n"
                              "(rendered as silence); an input that ends before the length its header claims (what it\n"
                              "holds is rendered); an input damaged part-way (the samples before the damage are\n"
                              "rendered, and the warning says where the decoder stopped); a chained Ogg stream whose\n"
                              "next link has another rate or channel count (the samples before it are rendered). It\n"
                              "exits 1 when the input is not audio in an accepted format, holds samples in an encoding\n"
                              "that is not decoded (named, with a sox command that converts it where there is one), or\n"
                              "holds no sample that can be decoded. In a batch every file has its own outcome, the table\n"
                              "marks the files with warnings, and the exit code is 1 when any file failed.\n\n"
                           << closingSections
                           << std::endl;
                 // clang-format on
             } };
}
