#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE message thread for the whole test binary; timers are driven by calling their callbacks.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
