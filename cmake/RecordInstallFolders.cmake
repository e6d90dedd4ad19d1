# Run by `cmake --install` before it copies a file: adds the folders on the way to this install's
# destinations (VELORINA_INSTALL_FOLDERS) that do not exist yet to the build's record of the folders
# its install made, which the uninstall (cmake/Uninstall.cmake) removes again. The record sits beside
# CMake's install_manifest.txt and, like it, carries the component's name for a component install.
# Folders recorded by an earlier install under the same prefix stay in it: a second install finds
# them there, but the first one made them.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(record "${VELORINA_BINARY_DIR}/install_folders.txt")
if(CMAKE_INSTALL_COMPONENT)
    set(record "${VELORINA_BINARY_DIR}/install_folders_${CMAKE_INSTALL_COMPONENT}.txt")
endif()

set(made "")
if(EXISTS "${record}")
    file(STRINGS "${record}" recorded)
    foreach(folder IN LISTS recorded)
        string(FIND "${folder}" "${prefix}/" start)
        if(start EQUAL 0)
            list(APPEND made "${folder}")
        endif()
    endforeach()
endif()

foreach(folder IN LISTS VELORINA_INSTALL_FOLDERS)
    set(path "${prefix}/${folder}")
    while(NOT IS_DIRECTORY "${path}" AND NOT path STREQUAL prefix)
        list(APPEND made "${path}")
        get_filename_component(path "${path}" DIRECTORY)
    endwhile()
endforeach()

list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${record}" "${lines}\n")
