#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace juce
{
    // The message loop's own dispatch step, used to deliver posted messages without a loop running.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What every fuzz target needs: JUCE initialised once for the whole run, messages that do not pile
// up between inputs, a scratch folder of the run's own, and a check that stops with a message.
namespace FuzzSupport
{
    inline void initialiseJuce()
    {
        // Kept until the process ends: libFuzzer exits from inside its loop.
        static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (initialiser);
    }

    // Posted messages (parameter notifications, async updates) are delivered after every input, so
    // that a long run does not accumulate them.
    inline void deliverPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    // A fresh folder under the current temporary folder, which TMPDIR then points at, so that the
    // window-size file and the renderer's files stay out of the user's folders.
    inline juce::File makeScratchFolder (const char* name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velorina-fuzz-" + juce::String (name) + "-" + juce::String (juce::Time::currentTimeMillis())
                                         + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
        folder.createDirectory();
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }

    // A broken property ends the run with a crash report, which libFuzzer saves with the input.
    inline void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "fuzz check failed: %s\n", what);
            std::abort();
        }
    }
}
