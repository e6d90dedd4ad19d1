# Run by CPack on the staged package tree before it is packed: adds the copyright file and the
# changelog Debian's policy asks for, and compresses them and the manual pages as it asks.
# SOURCE_DATE_EPOCH, when set, fixes the changelog's date, so that the package can be rebuilt alike.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docs "${root}/${CPACK_VELORINA_DOCDIR}")
set(templates "${CPACK_VELORINA_SOURCE_DIR}/cmake/debian")

if(NOT IS_DIRECTORY "${docs}")
    message(FATAL_ERROR "The staged package has no ${docs}")
endif()

string(TIMESTAMP VELORINA_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${templates}/copyright.in" "${docs}/copyright" @ONLY)
configure_file("${templates}/changelog.in" "${docs}/changelog" @ONLY)

find_program(gzip gzip REQUIRED)
file(GLOB_RECURSE manual_pages "${root}/${CPACK_VELORINA_MANDIR}/*.[1-9]")
foreach(file IN LISTS manual_pages ITEMS "${docs}/changelog")
    execute_process(COMMAND "${gzip}" -9 --no-name --force "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
