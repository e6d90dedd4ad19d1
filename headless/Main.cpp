#include "Commands.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    // The processor's timers and the editor need a message manager; no message loop runs, commands
    // drive what they need themselves.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // One command per job, each in its own file; the command's option must be the first argument.
    // A new command registers here with one line, e.g. `application.addCommand (makeDescribeCommand());`
    juce::ConsoleApplication application;
    application.addDefaultCommand (makeRenderCommand());
    application.addCommand (makeDemoCommand());
    application.addCommand (makeDescribeCommand());
    application.addCommand (makeScreenshotCommand());
    application.addCommand (makeHelpCommand (application));
    application.addVersionCommand ("--version", JucePlugin_Name " " JucePlugin_VersionString);

    return application.findAndRunCommand (juce::ArgumentList (argc, argv), true);
}
