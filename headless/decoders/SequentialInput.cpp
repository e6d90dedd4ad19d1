/*
 * Reads a descriptor once, forwards, through one buffer whose unread bytes lie between bufferStart
 * and bufferEnd. read, peek, setPosition and isExhausted all refill it through readMore, which
 * waits for the descriptor before each system read. position counts the bytes handed out or
 * skipped, not those merely buffered. Once endReached is set, by the end, an error or an
 * interruption, nothing more is read from the descriptor, and what is still buffered can be used
 * up.
 */
#include "SequentialInput.h"
#include "commandline/Interruption.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<SequentialInput> SequentialInput::open (const juce::File& file, const InputName& name)
{
    const auto path = file.getFullPathName();
    struct stat status
    {
    };

    // Checked before opening, since a folder can be opened for reading and would fail only later,
    // with a less helpful message.
    if (::stat (path.toRawUTF8(), &status) != 0)
        name.fail (errno == ENOENT ? juce::String ("does not exist") : "cannot be read: " + juce::String (std::strerror (errno)));

    if (S_ISDIR (status.st_mode))
        name.fail ("is a folder; give an audio file");

    // Not blocking, so that a FIFO opens before its writer does: the first read waits for that.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (descriptor < 0)
        name.fail ("cannot be read: " + juce::String (std::strerror (errno)));

    return std::unique_ptr<SequentialInput> (new SequentialInput (descriptor, true));
}

std::unique_ptr<SequentialInput> SequentialInput::openStandardInput()
{
    return std::unique_ptr<SequentialInput> (new SequentialInput (STDIN_FILENO, false));
}

SequentialInput::SequentialInput (int fileDescriptor, bool closeWhenDone)
    : descriptor (fileDescriptor), ownsDescriptor (closeWhenDone)
{
}

SequentialInput::~SequentialInput()
{
    if (ownsDescriptor)
        ::close (descriptor);
}

bool SequentialInput::readMore()
{
    // Moving the unread bytes to the front leaves all free space in one piece at the end, so a
    // peek can fill the whole buffer.
    if (bufferStart > 0)
    {
        std::memmove (buffer.get(), buffer.get() + bufferStart, (size_t) (bufferEnd - bufferStart));
        bufferEnd -= bufferStart;
        bufferStart = 0;
    }

    while (! endReached && bufferEnd < bufferSize)
    {
        if (! waitUntilReadable())
        {
            endReached = true;
            break;
        }

        const auto got = ::read (descriptor, buffer.get() + bufferEnd, (size_t) (bufferSize - bufferEnd));

        // One successful read is enough; callers that need more call again, so a slow pipe's bytes
        // are passed on as they come.
        if (got > 0)
        {
            bufferEnd += (int) got;
            return true;
        }

        // The descriptor may be non-blocking, so EAGAIN only means that nothing is there yet: wait
        // again.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;

        if (got < 0)
            readError = std::strerror (errno);

        endReached = true;
    }

    return false;
}

bool SequentialInput::waitUntilReadable()
{
    // Readable, or its writer gone: the read tells which. A wait ended by a signal that asks to
    // stop is no error of the input.
    if (ScopedInterruptHandler::waitUntilReady (descriptor, POLLIN))
        return true;

    if (! ScopedInterruptHandler::requested())
        readError = std::strerror (errno);

    return false;
}

bool SequentialInput::isExhausted()
{
    // This may block, because only trying to read shows whether a pipe has ended.
    return bufferStart == bufferEnd && ! readMore();
}

int SequentialInput::read (void* destination, int maxBytes)
{
    auto* bytes = static_cast<char*> (destination);
    int total = 0;

    // Goes on over short reads of the descriptor, so a total below maxBytes means that the input
    // is over.
    while (total < maxBytes && (bufferStart < bufferEnd || readMore()))
    {
        const auto count = juce::jmin (maxBytes - total, bufferEnd - bufferStart);
        std::memcpy (bytes + total, buffer.get() + bufferStart, (size_t) count);
        bufferStart += count;
        total += count;
    }

    position += total;
    return total;
}

bool SequentialInput::setPosition (juce::int64 newPosition)
{
    if (newPosition < position)
        return false;

    while (position < newPosition && (bufferStart < bufferEnd || readMore()))
    {
        const auto count = (int) juce::jmin ((juce::int64) (bufferEnd - bufferStart), newPosition - position);
        bufferStart += count;
        position += count;
    }

    // False here means that the input ended first; position then tells how far it reached.
    return position == newPosition;
}

int SequentialInput::peek (void* destination, int maxBytes)
{
    // Peeked bytes must all stay in the buffer to be read again later, so its size is the limit.
    maxBytes = juce::jmin (maxBytes, bufferSize);

    while (bufferEnd - bufferStart < maxBytes && readMore()) {}

    const auto count = juce::jmin (maxBytes, bufferEnd - bufferStart);
    std::memcpy (destination, buffer.get() + bufferStart, (size_t) count);
    return count;
}
