# What keeps a clean build short: CI builds from a clean clone, three times (release, ThreadSanitizer,
# AddressSanitizer), on two cores. Included after every target is defined.

# JUCE's headers, parsed once per target instead of once per source: a test file spends most of its
# compile time on them. Only targets with many sources that include JUCE gain; a precompiled header
# costs about as much as three of their sources. GCC and clang each build their own. ccache, where a
# developer uses it, caches these only with `sloppiness=pch_defines,time_macros`.
set(velorina_precompiled_targets
    velorina-render-commands
    VelorinaTests
    VelorinaLv2HostTests
    VelorinaBenchmarks)

foreach(target IN LISTS velorina_precompiled_targets)
    if(NOT TARGET ${target})
        continue()
    endif()
    target_precompile_headers(${target} PRIVATE
        <juce_audio_utils/juce_audio_utils.h>
        <juce_dsp/juce_dsp.h>)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST libraries)
        target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endif()
endforeach()

# In the sanitizer builds, JUCE's modules for windows, components, messages, value trees and devices
# unoptimised: instrumented, they are the longest compiles, and no test spends its time in them.
if(VELORINA_ASAN OR VELORINA_TSAN)
    foreach(module IN ITEMS juce_gui_basics juce_gui_extra juce_audio_utils juce_audio_devices juce_data_structures juce_events)
        set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp" TARGET_DIRECTORY Velorina
                                    PROPERTIES COMPILE_OPTIONS -O0)
    endforeach()
endif()
