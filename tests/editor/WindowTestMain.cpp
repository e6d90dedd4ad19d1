#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The window tests run like the stand-alone host: JUCE then handles the X server's errors itself
// (a display without a window manager lacks some of the atoms JUCE asks for) instead of leaving
// them to Xlib's default handler, which ends the process.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
