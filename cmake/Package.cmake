# The Debian package velorina_<version>-<revision>_<architecture>.deb (VELORINA_PACKAGE_VERSION), built
# by CPack from the install rules with the system paths (scripts/package). dpkg-shlibdeps finds the
# libraries the binaries link; JUCE opens
# the X11 libraries (and libjack for the Standalone) itself when it runs, so those are named here.
set(VELORINA_PACKAGE_MAINTAINER "brightmoss <velorina@example.com>" CACHE STRING
    "Maintainer field of the Debian package: a name and a mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velorina)
set(CPACK_PACKAGE_VENDOR brightmoss)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${VELORINA_PACKAGE_REVISION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The install rules' one component, so that packaging leaves install_manifest.txt alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};velorina;/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tube-style saturation effect (VST3, LV2 and standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "velorina tilts the signal with shelving filters, drives it through an\n"
    "arctangent curve (optionally 4x, 8x or 16x oversampled), blends and gains it\n"
    "and tilts it back. The package holds the VST3 plug-in (mono and stereo\n"
    "tracks), the LV2 plug-in (stereo), the standalone program velorina (JACK or\n"
    "ALSA) and velorina-render, which renders audio files through the same\n"
    "processor.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg names this machine's architecture; a cross build's package is for the one it was built for.
if(CMAKE_CROSSCOMPILING)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
        message(FATAL_ERROR "No Debian architecture is known for a cross build for ${CMAKE_SYSTEM_PROCESSOR} (known: aarch64)")
    endif()
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELORINA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELORINA_PRODUCT_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor sets its texts in DejaVu Sans, which JUCE finds through the folders fontconfig's
# configuration names: without both, a minimal system shows the editor without its texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxinerama1, libxrandr2, libxcursor1, libxrender1, fontconfig-config, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

# What Debian's policy asks of every package besides the installed files: the copyright file, the
# changelogs (CHANGELOG.md as the upstream one, and the Debian one made from it), and manual pages
# compressed (cmake/DebianPackageFiles.cmake, run on the staged tree).
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake")
set(CPACK_VELORINA_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_VELORINA_PACKAGE_VERSION "${VELORINA_PACKAGE_VERSION}")
set(CPACK_VELORINA_DOCDIR "${VELORINA_INSTALL_DOCDIR}")
set(CPACK_VELORINA_MANDIR "${CMAKE_INSTALL_MANDIR}")

include(CPack)
