# Cross-builds for 64-bit ARM Linux on an x86-64 Debian with its multiarch arm64 packages (as
# scripts/cross-build-system sets one up): the cross compilers of crossbuild-essential-arm64, the
# arm64 libraries found through their pkg-config, and JUCE's CMake package from the x86-64 folder,
# whose juceaide runs on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the arm64 libraries")

set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package, whose tools run on the build machine")

# The programs the build runs itself (the LV2 bundle's Turtle writer, the renderer for its man page)
# run through the user-mode emulator.
find_program(VELORINA_AARCH64_EMULATOR NAMES qemu-aarch64-static qemu-aarch64
             DOC "User-mode emulator that runs arm64 programs during the build")
if(VELORINA_AARCH64_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${VELORINA_AARCH64_EMULATOR}")
endif()
