#include "Commands.h"
#include "CommandLineValues.h"

juce::ConsoleApplication::Command makeHelpCommand (const juce::ConsoleApplication& application)
{
    return { "--help|-h",
             "--help",
             "Lists the commands with every flag, its range and its default",
             {},
             [&application] (const juce::ArgumentList& arguments) {
                 std::cout << JucePlugin_Name " " JucePlugin_VersionString
                                              ": renders audio through the plug-in's own processor.\n\nUsage:\n";
                 application.printCommandList (arguments);

                 for (const auto& command : application.getCommands())
                     if (command.longDescription.isNotEmpty())
                         std::cout << "velorina-render " << command.argumentDescription << "\n"
                                   << command.longDescription << "\n\n";

                 std::cout << "-h is short for --help, -V for --version.\n\n"
                           << "Exit codes: 0 done, " << CommandLineValues::fileErrorExitCode
                           << " a file could not be read, processed or written, "
                           << CommandLineValues::usageErrorExitCode << " a wrong command line, "
                           << CommandLineValues::interruptedExitCode << " interrupted. A render that clipped\n"
                                                                        "integer samples exits 0 with a warning."
                           << std::endl;
             } };
}
