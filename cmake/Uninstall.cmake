# Removes what `cmake --install` installed from this build, run from the build folder's copy:
#   sudo cmake -P build/release/uninstall.cmake
# the files in install_manifest.txt, then the folders that the install made (install_folders.txt,
# cmake/RecordInstallFolders.cmake), deepest first and only once they are empty: folders that were
# there before, and those that hold files of others, stay. -DVELORINA_COMPONENT=NAME undoes
# `cmake --install --component NAME` instead.
set(suffix "")
if(VELORINA_COMPONENT)
    set(suffix "_${VELORINA_COMPONENT}")
endif()
set(manifest "${CMAKE_CURRENT_LIST_DIR}/install_manifest${suffix}.txt")
set(record "${CMAKE_CURRENT_LIST_DIR}/install_folders${suffix}.txt")

if(NOT EXISTS "${manifest}")
    message(STATUS "Nothing to uninstall: no ${manifest} (cmake --install writes it)")
    return()
endif()

file(STRINGS "${manifest}" files)
set(removed_files 0)
foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        file(REMOVE "${file}")
        math(EXPR removed_files "${removed_files} + 1")
    endif()
endforeach()

set(folders "")
if(EXISTS "${record}")
    file(STRINGS "${record}" folders)
endif()
# In reverse order of their names a folder comes before the one it lies in.
list(SORT folders ORDER DESCENDING)
set(removed_folders 0)
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}")
        execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0)
            math(EXPR removed_folders "${removed_folders} + 1")
        endif()
    endif()
endforeach()

file(REMOVE "${manifest}" "${record}")
message(STATUS "Uninstalled ${removed_files} files and ${removed_folders} folders")
