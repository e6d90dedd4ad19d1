#include "LoadedPlugin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The leak checker's own tracer crashes at exit once a plug-in bundle, with threads of its own, has
// been loaded and unloaded. Memory errors are still reported here; the unit suite checks for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
#endif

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
