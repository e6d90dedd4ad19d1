#pragma once

#include <juce_core/juce_core.h>

// Standard input and output as JUCE streams for "-" as IN or OUT: read and written strictly in
// order, since a pipe cannot seek. setPosition only skips forward (input) or fails (output).
class StandardInputStream : public juce::InputStream
{
public:
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return endReached; }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    static bool isTerminal();

private:
    juce::int64 position = 0;
    bool endReached = false;
};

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
