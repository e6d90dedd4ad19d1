# What `cmake --install BUILD [--prefix P]` puts where (P is /usr/local unless given). The user install
# (scripts/install) and the Debian package (scripts/package, prefix /usr) install these same rules.
# Hosts look for plug-ins in P/lib/vst3 and P/lib/lv2 whatever the system's library folder is.
include(GNUInstallDirs)

# Every rule belongs to one component, so that scripts/install and the tests install it by name
# (`--component velorina`) and leave build/release/install_manifest.txt, the record of a plain
# `cmake --install` that the README's uninstall reads, alone.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME velorina)

set(VELORINA_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/velorina")
set(velorina_lv2_folder lib/lv2/velorina.lv2)
set(velorina_man_folder "${CMAKE_INSTALL_MANDIR}/man1")
set(velorina_desktop_folder "${CMAKE_INSTALL_DATADIR}/applications")
set(velorina_ardour_folder "${CMAKE_INSTALL_DATADIR}/velorina/ardour")
set(velorina_install_folders "${CMAKE_INSTALL_BINDIR}" "${velorina_desktop_folder}" "${velorina_man_folder}" "${VELORINA_INSTALL_DOCDIR}"
                             "${velorina_ardour_folder}")

if(TARGET Velorina_VST3)
    if(NOT JUCE_TARGET_ARCHITECTURE)
        message(FATAL_ERROR "JUCE did not name the target architecture its VST3 bundle folder is named after")
    endif()
    set(velorina_vst3_binary_folder "lib/vst3/velorina.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux")
    list(APPEND velorina_install_folders "${velorina_vst3_binary_folder}")
endif()
if(TARGET Velorina_LV2)
    list(APPEND velorina_install_folders "${velorina_lv2_folder}")
endif()

file(GLOB velorina_icons "${PROJECT_SOURCE_DIR}/resources/icons/velorina-*.png")
set(velorina_icon_sizes "")
foreach(icon IN LISTS velorina_icons)
    string(REGEX REPLACE ".*velorina-([0-9]+)\\.png$" "\\1" size "${icon}")
    list(APPEND velorina_icon_sizes "${size}")
    list(APPEND velorina_install_folders "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# The first rule records which of the folders above an install makes, so that
# `sudo cmake -P build/release/uninstall.cmake` removes them with the files.
install(CODE "set(VELORINA_BINARY_DIR \"${PROJECT_BINARY_DIR}\")\nset(VELORINA_INSTALL_FOLDERS \"${velorina_install_folders}\")")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/RecordInstallFolders.cmake")
configure_file("${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake" "${PROJECT_BINARY_DIR}/uninstall.cmake" COPYONLY)

# The man page of velorina-render, made from its own --help whenever the program changes (through
# the emulator in a cross build).
set(velorina_man_page "${PROJECT_BINARY_DIR}/man/velorina-render.1")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/man")
add_custom_command(OUTPUT "${velorina_man_page}"
    COMMAND "${PROJECT_SOURCE_DIR}/headless/make-man-page" "$<TARGET_FILE:velorina-render>" "${velorina_man_page}"
            ${CMAKE_CROSSCOMPILING_EMULATOR}
    DEPENDS velorina-render "${PROJECT_SOURCE_DIR}/headless/make-man-page"
    COMMENT "Writing the man page of velorina-render from its --help"
    VERBATIM)
add_custom_target(velorina-man-page ALL DEPENDS "${velorina_man_page}")
# The Standalone's man page, written by hand, with the versions --version prints.
set(velorina_standalone_man_page "${PROJECT_BINARY_DIR}/man/velorina.1")
configure_file("${PROJECT_SOURCE_DIR}/resources/velorina.1.in" "${velorina_standalone_man_page}" @ONLY)

# Everything the rules below install, built without the tests: scripts/build builds this.
add_custom_target(velorina-products)
add_dependencies(velorina-products velorina-render velorina-man-page Velorina_All)

install(TARGETS velorina-render Velorina_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The bundles as JUCE lays them out; their binaries go through install(TARGETS), so --strip and the
# package strip them.
if(TARGET Velorina_VST3)
    get_target_property(velorina_vst3_bundle Velorina_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    install(DIRECTORY "${velorina_vst3_bundle}" DESTINATION lib/vst3 PATTERN "*.so" EXCLUDE)
    install(TARGETS Velorina_VST3 LIBRARY DESTINATION "${velorina_vst3_binary_folder}")
endif()

if(TARGET Velorina_LV2)
    install(DIRECTORY "$<TARGET_FILE_DIR:Velorina_LV2>/" DESTINATION "${velorina_lv2_folder}" FILES_MATCHING PATTERN "*.ttl")
    install(TARGETS Velorina_LV2 LIBRARY DESTINATION "${velorina_lv2_folder}")
endif()

# The Standalone in the desktop's menus.
install(FILES "${PROJECT_SOURCE_DIR}/resources/velorina.desktop" DESTINATION "${velorina_desktop_folder}")
foreach(size IN LISTS velorina_icon_sizes)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/velorina-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME velorina.png)
endforeach()

install(FILES "${velorina_man_page}" "${velorina_standalone_man_page}" DESTINATION "${velorina_man_folder}")

# The Ardour action that moves sessions of release 1.0's LV2 plug-in to the current one, and its
# runner without Ardour's window (README.md).
install(FILES "${PROJECT_SOURCE_DIR}/resources/ardour/velorina-migrate-1.0.lua" "${PROJECT_SOURCE_DIR}/resources/ardour/velorina-migrate-1.0-headless.lua"
        DESTINATION "${velorina_ardour_folder}")
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/LICENSE"
        DESTINATION "${VELORINA_INSTALL_DOCDIR}")
