#pragma once

#include <juce_core/juce_core.h>

// The commands of velorina-render, one per job, each made in its own file and registered in RenderApplication.cpp.
juce::ConsoleApplication::Command makeRenderCommand();
juce::ConsoleApplication::Command makeDemoCommand();
juce::ConsoleApplication::Command makeHelpCommand (const juce::ConsoleApplication& application);
juce::ConsoleApplication::Command makeDescribeCommand();
juce::ConsoleApplication::Command makeScreenshotCommand();
