/*
 * Builds the command that prints the complete help: the application's list of commands, the usage
 * and flags of each entry in the vector, and then the exit codes and warnings that hold for all of
 * them. The flags come from each entry's makeHelp, called when the help is printed and not when
 * the command is made.
 */
#include "Commands.h"
#include "CommandLineValues.h"

// Both arguments are captured by reference and read when the command runs, so they must still
// exist then. It also means that the application may go on being filled after this call:
// runVelorinaRender adds the version command later, and the list shows it all the same.
juce::ConsoleApplication::Command makeHelpCommand (const juce::ConsoleApplication& application,
                                                   const std::vector<CommandWithHelp>& commands)
{
    // The bar separates two spellings of one option, so -h runs the command as well; the second
    // text is the one shown in the list.
    return { "--help|-h",
             "--help",
             "Lists the commands with every flag, its range and its default",
             {},
             [&application, &commands] (const juce::ArgumentList& arguments) {
                 std::cout << JucePlugin_Name " " JucePlugin_VersionString
                                              ": renders audio through the plug-in's own processor.\n\nUsage:\n";
                 // Prints the short descriptions only. The loop below adds the details.
                 application.printCommandList (arguments);

                 // Help and version are not in this vector, so they appear only in the list above.
                 // The default command has no option, but its argument description starts with IN
                 // OUT and so still reads as a usage line after the program's name.
                 for (const auto& entry : commands)
                     std::cout << "velorina-render " << entry.command.argumentDescription << "\n"
                               << entry.makeHelp() << "\n\n";

                 // clang-format off
                 std::cout << "-h is short for --help, -V for --version.\n\n"
                           << "Exit codes: 0 done (also with the warnings below), " << CommandLineValues::fileErrorExitCode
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
                              "marks the files with warnings, and the exit code is 1 when any file failed."
                           << std::endl;
                 // clang-format on
             } };
}
