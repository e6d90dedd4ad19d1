#include "RenderApplication.h"
#include "commandline/CommandLineValues.h"
#include "commandline/Console.h"
#include "commands/Commands.h"
#include "state/WellFormedUtf8.h"

#include <cstring>
#include <iostream>

namespace
{
    // File names and options become juce::Strings, which must hold well-formed UTF-8.
    bool argumentsAreText (int argc, const char* const argv[])
    {
        for (int i = 1; i < argc; ++i)
        {
            if (! WellFormedUtf8::check (argv[i], std::strlen (argv[i])))
            {
                std::cerr << "error: argument " << i << " is not valid UTF-8 text; give file names and options in UTF-8"
                          << std::endl;
                return false;
            }
        }

        return true;
    }
}

int runVelorinaRender (int argc, const char* const argv[])
{
    if (! argumentsAreText (argc, argv))
        return CommandLineValues::usageErrorExitCode;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // One command per job, each in its own file; the command's option must be the first argument.
    // A new command joins the list here with one line, e.g. `makeDescribeCommand(),`; the first is
    // the default.
    const std::vector<CommandWithHelp> commands {
        makeRenderCommand(),
        makeDemoCommand(),
        makeDescribeCommand(),
        makeScreenshotCommand(),
    };

    juce::ConsoleApplication application;
    application.addDefaultCommand (commands.front().command);

    for (size_t i = 1; i < commands.size(); ++i)
        application.addCommand (commands[i].command);

    application.addCommand (makeHelpCommand (application, commands));
    // The plug-in's version, which hosts and the editor show, and the package's, which tells builds apart.
    application.addVersionCommand ("--version|-V", JucePlugin_Name " " JucePlugin_VersionString " (package " VELORINA_PACKAGE_VERSION ")");

    try
    {
        return application.findAndRunCommand (juce::ArgumentList (juce::String::fromUTF8 (argv[0]), arguments), true);
    }
    catch (const CommandLineValues::Failure& failure)
    {
        Console::error (failure.message);
        return failure.exitCode;
    }
}
