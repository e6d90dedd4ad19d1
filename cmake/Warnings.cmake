# Warnings for the project's own code only; JUCE's module sources keep their own settings.
add_library(velorina_warnings INTERFACE)
target_compile_options(velorina_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-unused-parameter)
