# Run by CPack on the staged package tree before it is packed: adds the copyright file and the
# changelogs Debian's policy asks for, and compresses them and the manual pages as it asks.
# CHANGELOG.md, installed with the documents, becomes the upstream changelog (changelog.gz); the
# Debian changelog (changelog.Debian.gz) has one entry for this package, a line for each heading of
# CHANGELOG.md's top section, which must name the package's version.
# SOURCE_DATE_EPOCH, when set, fixes the changelog's date, so that the package can be rebuilt alike.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docs "${root}/${CPACK_VELORINA_DOCDIR}")
set(templates "${CPACK_VELORINA_SOURCE_DIR}/cmake/debian")

if(NOT IS_DIRECTORY "${docs}" OR NOT EXISTS "${docs}/CHANGELOG.md")
    message(FATAL_ERROR "The staged package has no ${docs}/CHANGELOG.md")
endif()

# "  * TEXT", wrapped before column 80 with the continuation lines indented under the text.
function(velorina_debian_change text result)
    string(REGEX MATCHALL "[^ ]+" words "${text}")
    set(lines "")
    set(line "  *")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER 79 AND NOT line STREQUAL "  *")
            string(APPEND lines "${line}\n")
            set(line "   ")
        endif()
        string(APPEND line " ${word}")
    endforeach()
    set(${result} "${lines}${line}" PARENT_SCOPE)
endfunction()

# The top section of CHANGELOG.md: its "## VERSION ..." heading and the "### ..." headings under it.
# Its semicolons stand in for CMake's list separator while the lines are walked.
set(semicolon "<semicolon>")
file(READ "${docs}/CHANGELOG.md" changelog)
string(REPLACE ";" "${semicolon}" changelog "${changelog}")
string(REPLACE "\n" ";" changelog_lines "${changelog}")
set(section_version "")
set(VELORINA_DEBIAN_CHANGES "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^## ([^ ]+)")
        if(NOT section_version STREQUAL "")
            break()
        endif()
        set(section_version "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^### (.+)$" AND NOT section_version STREQUAL "")
        string(REPLACE "`" "" heading "${CMAKE_MATCH_1}")
        velorina_debian_change("${heading}" change)
        string(APPEND VELORINA_DEBIAN_CHANGES "${change}\n")
    endif()
endforeach()

if(NOT section_version STREQUAL CPACK_VELORINA_PACKAGE_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's top entry is '${section_version}', not the package's version "
                        "${CPACK_VELORINA_PACKAGE_VERSION}: give the package's changes an entry of their own")
endif()
velorina_debian_change("All the changes are in ${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_VELORINA_DOCDIR}/changelog.gz." whole_list)
string(APPEND VELORINA_DEBIAN_CHANGES "${whole_list}")
string(REPLACE "${semicolon}" ";" VELORINA_DEBIAN_CHANGES "${VELORINA_DEBIAN_CHANGES}")

string(TIMESTAMP VELORINA_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${templates}/copyright.in" "${docs}/copyright" @ONLY)
configure_file("${templates}/changelog.in" "${docs}/changelog.Debian" @ONLY)
file(RENAME "${docs}/CHANGELOG.md" "${docs}/changelog")

find_program(gzip gzip REQUIRED)
file(GLOB_RECURSE manual_pages "${root}/${CPACK_VELORINA_MANDIR}/*.[1-9]")
foreach(file IN LISTS manual_pages ITEMS "${docs}/changelog" "${docs}/changelog.Debian")
    execute_process(COMMAND "${gzip}" -9 --no-name --force "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
