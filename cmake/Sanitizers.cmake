# ThreadSanitizer for the race tests: every target, JUCE's modules included, must be instrumented.
if(VELORINA_TSAN)
    add_compile_options(-fsanitize=thread -g -O1)
    add_link_options(-fsanitize=thread)
endif()
