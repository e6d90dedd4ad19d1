#pragma once

#include <juce_core/juce_core.h>

// Standard input, output and error as the renderer finds them, and the stream that writes WAV in
// order to a descriptor: standard output, a FIFO, a device.
namespace StandardStreams
{
    // First thing in main, before anything opens a file: each of the three that is closed gets
    // /dev/null in its place, so that no file the program opens (JUCE's own sockets among them)
    // takes its number and receives the audio or the messages, and is remembered as closed.
    void holdClosedStreams();

    // Why the descriptor cannot carry audio ("is closed", "is a terminal", "is not open for
    // writing"), or nothing when it can.
    juce::String describeUnusable (int descriptor, bool forWriting);
}

// A descriptor as a JUCE stream, written strictly in order. Where a reader sets the pace (a pipe, a
// FIFO, a socket, a device), each write waits until the descriptor takes more and then writes no
// more than it takes at once, so that a signal that asks to stop (ScopedInterruptHandler) ends the
// wait however long the reader stalls. A regular file that is not appended to can seek, so a
// header can be written again at the end. A reader that goes away is a failed write to report,
// not a signal that ends the program silently.
class DescriptorOutputStream : public juce::OutputStream
{
public:
    DescriptorOutputStream (int descriptor, bool closeWhenDone);
    ~DescriptorOutputStream() override;

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

    bool canSeekBack() const noexcept { return seekable; }

private:
    const int descriptor;
    const bool ownsDescriptor;
    bool seekable = false, readerSetsThePace = false;
    juce::int64 position = 0;
    bool ok = true;
    void (*previousPipeHandler) (int) = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
};
