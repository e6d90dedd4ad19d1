#pragma once

#include <juce_core/juce_core.h>

// Standard output as a JUCE stream for "-" as OUT: written strictly in order, since a pipe cannot
// seek, so setPosition fails.
class StandardOutputStream : public juce::OutputStream
{
public:
    StandardOutputStream();
    ~StandardOutputStream() override;

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

    // False once a write has failed, e.g. because the reading end of the pipe was closed.
    bool isOk() const noexcept { return ok; }

    static bool isTerminal();

private:
    juce::int64 position = 0;
    bool ok = true;
    void (*previousPipeHandler) (int) = nullptr;
};
