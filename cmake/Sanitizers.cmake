# A sanitizer's report needs line tables with the inlined frames, which GCC's -g1 and clang's
# -gline-tables-only keep; they leave out the variables and types a debugger reads, a fifth of the
# compile time.

# ThreadSanitizer for the race tests: every target, JUCE's modules included, must be instrumented.
if(VELORINA_TSAN)
    add_compile_options(-fsanitize=thread -g1 -O1)
    add_link_options(-fsanitize=thread)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer for the whole suite. Undefined behaviour stays
# recoverable so that UBSAN_OPTIONS can name suppressions; halt_on_error makes every report fatal.
if(VELORINA_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -gline-tables-only -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer: every target is instrumented for coverage so that the fuzzers learn from JUCE's parsers
# and the processor, but for the JUCE modules that fuzz/coverage-ignorelist.txt names; only the fuzz
# targets link the fuzzer's own main.
if(VELORINA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELORINA_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()

    # An edit of the list re-runs CMake, and its hash among the flags rebuilds what it covers.
    set(coverage_ignorelist "${PROJECT_SOURCE_DIR}/fuzz/coverage-ignorelist.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${coverage_ignorelist}")
    file(MD5 "${coverage_ignorelist}" coverage_ignorelist_hash)
    add_compile_options(-fsanitize=fuzzer-no-link "-fsanitize-coverage-ignorelist=${coverage_ignorelist}"
                        -DVELORINA_COVERAGE_IGNORELIST=${coverage_ignorelist_hash})
endif()
