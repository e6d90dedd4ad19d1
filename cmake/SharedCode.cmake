# The plug-in's shared code (the target "Velorina") is compiled once; tests, benchmarks, the headless
# program and the artwork generator link it and see its headers and definitions, as JUCE's own format
# wrappers do.
function(velorina_link_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Velorina,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Velorina,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Velorina ${VELORINA_CODEC_LIBRARIES} velorina_warnings)
endfunction()
