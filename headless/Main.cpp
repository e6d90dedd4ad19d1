#include "RenderApplication.h"
#include "writers/StandardStreams.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    StandardStreams::holdClosedStreams();

    // The processor's timers and the editor need a message manager; no message loop runs, commands
    // drive what they need themselves.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return runVelorinaRender (argc, argv);
}
