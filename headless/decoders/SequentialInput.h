#pragma once

#include "InputName.h"

#include <juce_core/juce_core.h>

#include <memory>

// What the renderer reads IN from: a regular file, a FIFO, a process substitution or standard
// input, each read once, strictly in order, through one buffer. Nothing seeks, so the decoders
// above see the same bytes in the same order whatever the input is, and give the same result.
class SequentialInput : public juce::InputStream
{
public:
    // Opens a path; fails with a file error naming the input. A FIFO's writer is waited for by the
    // first read, and a request to stop (ScopedInterruptHandler) ends every wait for input.
    static std::unique_ptr<SequentialInput> open (const juce::File& file, const InputName& name);

    // Standard input, which is left open.
    static std::unique_ptr<SequentialInput> openStandardInput();

    ~SequentialInput() override;

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override;
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }

    // Only forward: the bytes in between are read and dropped.
    bool setPosition (juce::int64 newPosition) override;

    // Copies up to maxBytes (at most largestPeek) of what comes next, without reading past it:
    // fewer only where the input ends.
    int peek (void* destination, int maxBytes);
    static constexpr int largestPeek = 1 << 16;

    // Why reading stopped before the input's end ("Input/output error"); empty when it reached
    // the end, or was interrupted.
    const juce::String& getReadError() const noexcept { return readError; }

private:
    SequentialInput (int descriptor, bool closeWhenDone);
    bool readMore();
    bool waitUntilReadable();

    static constexpr int bufferSize = largestPeek;

    const int descriptor;
    const bool ownsDescriptor;
    juce::HeapBlock<char> buffer { (size_t) bufferSize };
    int bufferStart = 0, bufferEnd = 0;
    juce::int64 position = 0;
    bool endReached = false;
    juce::String readError;

    JUCE_DECLARE_NON_COPYABLE (SequentialInput)
};
