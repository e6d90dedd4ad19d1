#include "LoadedPlugin.h"

#include <gtest/gtest.h>

#include <unistd.h>

// One message thread for the whole binary. The LV2 host must see the built bundle through a
// scratch HOME before anything creates it, so the user's own plug-in folders are never read.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto scratchHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("velorina-hosting-" + juce::String (::getpid()));
    scratchHome.createDirectory();
    LoadedPlugin::exposeBuiltLv2Bundle (scratchHome);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    scratchHome.deleteRecursively (false);
    return result;
}
