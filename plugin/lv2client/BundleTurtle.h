#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>

// The Turtle of the LV2 bundle, written by the build from the plug-in descriptions (Lv2Plugins.h),
// the control table (ControlPorts.h) and the processor's own parameters, which give every name,
// range, step and default: nothing of a parameter is written down twice.
namespace BundleTurtle
{
    // File name to contents: manifest.ttl, dsp.ttl and ui.ttl for the binary of the given name.
    // Throws std::runtime_error when the processor's parameters and the control table disagree.
    std::map<std::string, std::string> write (juce::AudioProcessor& processor, const std::string& binaryName);
}
