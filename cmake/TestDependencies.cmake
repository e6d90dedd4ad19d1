# What the test suite and the benchmarks need beyond the product: packages that only
# `scripts/setup --tests` installs. The product never depends on them. VELORINA_BUILD_TESTS and
# VELORINA_BUILD_BENCHMARKS are AUTO, ON or OFF:
#   AUTO  build them when every package they need is there; otherwise say in one line which
#         packages are missing and build the product alone (a hand-made `cmake -B build`);
#   ON    build them, and stop at configure with the same line when a package is missing (scripts/test);
#   OFF   look for nothing (scripts/build).
# A test that needs a new tool adds one velorina_test_package line below; nothing in tests/ looks
# for packages itself, so a missing one can never stop a configure.
set(VELORINA_BUILD_TESTS AUTO CACHE STRING "Build the test suite: AUTO (when its packages are installed), ON or OFF")
set(VELORINA_BUILD_BENCHMARKS AUTO CACHE STRING "Build the benchmarks: AUTO (when their packages are installed), ON or OFF")
set_property(CACHE VELORINA_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE VELORINA_BUILD_BENCHMARKS PROPERTY STRINGS AUTO ON OFF)

# velorina_test_package(<suite> <Debian package> <kind> <name>), suite "tests" or "benchmarks":
#   CMAKE_PACKAGE <name>  find_package(<name>), whose imported targets the suite links
#   PKG_CONFIG <module>   pkg-config's module, as the imported target PkgConfig::<MODULE> (upper case,
#                         '-' and '.' as '_': lilv-0 gives PkgConfig::LILV_0)
#   PROGRAM <name>        a program the tests run, its path in VELORINA_PROGRAM_<NAME> (same spelling)
#   LIBRARY <name>        a shared library, e.g. one the tests preload, its path in VELORINA_LIBRARY_<NAME>
#   PYTHON_MODULE <name>  a module that Debian's /usr/bin/python3 imports
# Packages that are missing are collected in VELORINA_MISSING_<SUITE>_PACKAGES.
function(velorina_test_package suite package kind name)
    string(TOUPPER "${suite}" suite_key)
    if(NOT VELORINA_${suite_key}_WANTED)
        return()
    endif()

    string(TOUPPER "${name}" key)
    string(REGEX REPLACE "[^A-Z0-9]" "_" key "${key}")

    if(kind STREQUAL "CMAKE_PACKAGE")
        find_package(${name} QUIET)
        set(found ${${name}_FOUND})
    elseif(kind STREQUAL "PKG_CONFIG")
        pkg_check_modules(${key} QUIET IMPORTED_TARGET GLOBAL ${name})
        set(found ${${key}_FOUND})
    elseif(kind STREQUAL "PROGRAM")
        find_program(VELORINA_PROGRAM_${key} ${name})
        set(found ${VELORINA_PROGRAM_${key}})
    elseif(kind STREQUAL "LIBRARY")
        find_library(VELORINA_LIBRARY_${key} ${name})
        set(found ${VELORINA_LIBRARY_${key}})
    elseif(kind STREQUAL "PYTHON_MODULE")
        execute_process(COMMAND /usr/bin/python3 -c "import importlib.util, sys; sys.exit(importlib.util.find_spec('${name}') is None)"
                        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        set(found FALSE)
        if(status EQUAL 0)
            set(found TRUE)
        endif()
    else()
        message(FATAL_ERROR "velorina_test_package: unknown kind '${kind}' for ${package}")
    endif()

    if(NOT found)
        set(missing ${VELORINA_MISSING_${suite_key}_PACKAGES})
        list(APPEND missing ${package})
        list(REMOVE_DUPLICATES missing)
        set(VELORINA_MISSING_${suite_key}_PACKAGES "${missing}" PARENT_SCOPE)
    endif()
endfunction()

# Sets VELORINA_<SUITE>_WANTED: whether the suite's packages are looked for at all.
macro(velorina_test_suite_wanted suite option)
    string(TOUPPER "${suite}" suite_key)
    set(VELORINA_MISSING_${suite_key}_PACKAGES "")
    string(TOUPPER "${${option}}" mode)
    if(mode STREQUAL "AUTO" OR ${option})
        set(VELORINA_${suite_key}_WANTED ON)
    else()
        set(VELORINA_${suite_key}_WANTED OFF)
    endif()
endmacro()

# Turns the option into ON or OFF for the rest of the configure (the cache keeps AUTO, so that the
# next configure looks again), saying why a suite that was wanted is off.
macro(velorina_decide_test_suite suite option)
    string(TOUPPER "${suite}" suite_key)
    string(TOUPPER "${${option}}" mode)
    string(REPLACE ";" ", " missing "${VELORINA_MISSING_${suite_key}_PACKAGES}")
    if(NOT VELORINA_${suite_key}_WANTED)
        set(${option} OFF)
    elseif(missing STREQUAL "")
        set(${option} ON)
    elseif(mode STREQUAL "AUTO")
        message(STATUS "Velorina: the ${suite} are off, these packages are missing: ${missing} (scripts/setup --tests installs them)")
        set(${option} OFF)
    else()
        message(FATAL_ERROR "Velorina: ${option} is ${${option}}, but these packages are missing: ${missing} (scripts/setup --tests installs them; or configure with -D${option}=AUTO or OFF)")
    endif()
endmacro()

velorina_test_suite_wanted(tests VELORINA_BUILD_TESTS)
velorina_test_suite_wanted(benchmarks VELORINA_BUILD_BENCHMARKS)

# The unit, window and JACK suites, and the LV2 state host (liblilv-dev).
velorina_test_package(tests libgtest-dev CMAKE_PACKAGE GTest)
velorina_test_package(tests liblilv-dev PKG_CONFIG lilv-0)
velorina_test_package(tests libjack-jackd2-dev PKG_CONFIG jack)
# A display for the window tests and the Standalone, and XTest for the LV2 UI test's mouse.
velorina_test_package(tests xvfb PROGRAM xvfb-run)
velorina_test_package(tests xauth PROGRAM xauth)
velorina_test_package(tests libxtst-dev LIBRARY Xtst)
# The renderer's tests: sox in pipelines, and the strict WAV readers its output must satisfy.
velorina_test_package(tests sox PROGRAM sox)
velorina_test_package(tests python3-soundfile PYTHON_MODULE soundfile)
velorina_test_package(tests python3-scipy PYTHON_MODULE scipy)
# The LV2 bundle's checks: the schemas, the validator and lilv's tools.
velorina_test_package(tests lv2-dev PKG_CONFIG lv2)
velorina_test_package(tests sordi PROGRAM sord_validate)
velorina_test_package(tests lilv-utils PROGRAM lv2info)
# The Standalone's JACK test.
velorina_test_package(tests jackd2 PROGRAM jackd)
# The install and package tests, and the man pages' check.
velorina_test_package(tests desktop-file-utils PROGRAM desktop-file-validate)
velorina_test_package(tests groff-base PROGRAM groff)
velorina_test_package(tests man-db PROGRAM lexgrog)
velorina_test_package(tests dpkg-dev PROGRAM dpkg-shlibdeps)
velorina_test_package(tests lintian PROGRAM lintian)
# The README's examples and measured figures: the analysis of the renders, and the instruction counts.
velorina_test_package(tests python3-numpy PYTHON_MODULE numpy)
velorina_test_package(tests valgrind PROGRAM valgrind)
# The layout check's test, in a scratch repository of its own.
velorina_test_package(tests clang-format PROGRAM clang-format)
velorina_test_package(tests git PROGRAM git)

velorina_test_package(benchmarks libbenchmark-dev CMAKE_PACKAGE benchmark)
# The oversampling switch's benchmark runs in a JACK client.
velorina_test_package(benchmarks libjack-jackd2-dev PKG_CONFIG jack)

velorina_decide_test_suite(tests VELORINA_BUILD_TESTS)
velorina_decide_test_suite(benchmarks VELORINA_BUILD_BENCHMARKS)
