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
