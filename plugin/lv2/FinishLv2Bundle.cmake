# Runs after JUCE's wrapper has written the LV2 bundle's Turtle (cmake -P, with BUNDLE and METADATA
# set): puts our metadata.ttl into the bundle and names it in manifest.ttl, and drops what the
# generated files claim falsely. The wrapper lists the one program as a preset with an empty label,
# which hosts show as a nameless preset that changes nothing, and it writes an empty mailbox, which
# hosts resolve to the path of dsp.ttl. The wrapper writes both files anew on every link.
foreach(variable BUNDLE METADATA)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "FinishLv2Bundle.cmake needs -D${variable}=...")
    endif()
endforeach()

file(COPY_FILE "${METADATA}" "${BUNDLE}/metadata.ttl")

file(READ "${BUNDLE}/manifest.ttl" manifest)
string(REGEX REPLACE "<[^>\n]+>\n\ta pset:Preset ;\n[^\n]*\n[^\n]*\n[^\n]*\n\n?" "" manifest "${manifest}")
string(REPLACE "\trdfs:seeAlso <dsp.ttl> .\n" "\trdfs:seeAlso <dsp.ttl> , <metadata.ttl> .\n" manifest "${manifest}")

if(manifest MATCHES "pset:Preset" OR NOT manifest MATCHES "<metadata.ttl>")
    message(FATAL_ERROR "${BUNDLE}/manifest.ttl is not laid out as this script expects; "
                        "check what JUCE's LV2 wrapper writes now")
endif()

file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")

file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")
