#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The commands of velorina-render, one per job, each made in its own file and registered in
// RenderApplication.cpp. A command's long help lists every flag with its range, read from a
// processor's parameters; it is made only when --help asks for it, since a processor costs more to
// build than a short render.
struct CommandWithHelp
{
    juce::ConsoleApplication::Command command;
    std::function<juce::String()> makeHelp;
};

CommandWithHelp makeRenderCommand();
CommandWithHelp makeDemoCommand();
CommandWithHelp makeDescribeCommand();
CommandWithHelp makeScreenshotCommand();
juce::ConsoleApplication::Command makeHelpCommand (const juce::ConsoleApplication& application,
                                                   const std::vector<CommandWithHelp>& commands);
