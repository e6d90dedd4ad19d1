/*
 * Guards the three standard descriptors against reuse and writes bytes in order to a descriptor.
 * holdClosedStreams() has to run before describeUnusable(), which reads the flags it sets. The
 * stream inspects its descriptor once, when constructed, and that decides whether it can seek and
 * whether writes wait for a reader.
 */
#include "StandardStreams.h"
#include "commandline/Interruption.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Needed because a replaced descriptor looks open afterwards.
    bool closedAtStart[3] {};
}

void StandardStreams::holdClosedStreams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor)
    {
        if (fcntl (descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;

        closedAtStart[descriptor] = true;
        // open() returns the lowest free number, and lower ones are already filled, so this
        // usually lands on the descriptor itself and needs no dup2().
        const auto devNull = open ("/dev/null", O_RDWR);

        if (devNull >= 0 && devNull != descriptor)
        {
            dup2 (devNull, descriptor);
            close (devNull);
        }
    }
}

juce::String StandardStreams::describeUnusable (int descriptor, bool forWriting)
{
    if (descriptor <= STDERR_FILENO && closedAtStart[descriptor])
        return "is closed";

    if (isatty (descriptor) != 0)
        return "is a terminal";

    const auto access = fcntl (descriptor, F_GETFL) & O_ACCMODE;

    if (access == (forWriting ? O_RDONLY : O_WRONLY))
        return forWriting ? "is not open for writing" : "is not open for reading";

    return {};
}

//==============================================================================
DescriptorOutputStream::DescriptorOutputStream (int descriptorToUse, bool closeWhenDone)
    : descriptor (descriptorToUse),
      ownsDescriptor (closeWhenDone),
      previousPipeHandler (std::signal (SIGPIPE, SIG_IGN))
{
    struct stat status
    {
    };

    if (fstat (descriptor, &status) != 0)
        return;

    // In append mode writes go to the end wherever the position is, so a rewritten header would
    // land behind the audio.
    const auto appends = (fcntl (descriptor, F_GETFL) & O_APPEND) != 0;
    const auto offset = lseek (descriptor, 0, SEEK_CUR);
    seekable = S_ISREG (status.st_mode) && ! appends && offset >= 0;
    readerSetsThePace = S_ISFIFO (status.st_mode) || S_ISSOCK (status.st_mode) || S_ISCHR (status.st_mode);
    // A pipe has no offset and reports -1, which counts as 0 here.
    position = juce::jmax ((off_t) 0, offset);
}

DescriptorOutputStream::~DescriptorOutputStream()
{
    if (ownsDescriptor)
        close (descriptor);

    std::signal (SIGPIPE, previousPipeHandler);
}

bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    if (! seekable || lseek (descriptor, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return false;

    position = newPosition;
    return true;
}

bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    // Once the descriptor is writable, a pipe takes PIPE_BUF bytes without making the write wait.
    const auto largestWrite = readerSetsThePace ? (size_t) PIPE_BUF : numBytes;
    const auto* bytes = static_cast<const char*> (data);

    // A failure is permanent: later calls return false without touching the descriptor. With a
    // PIPE_BUF of 4096, 10000 bytes go to a pipe as 4096, 4096 and 1808 if each write is taken
    // whole.
    while (ok && numBytes > 0)
    {
        // Writable, or its reader gone: the write tells which.
        if (readerSetsThePace && ! ScopedInterruptHandler::waitUntilReady (descriptor, POLLOUT))
        {
            ok = false;
            break;
        }

        const auto written = ::write (descriptor, bytes, juce::jmin (numBytes, largestWrite));

        // An interrupted or momentarily refused write is tried again, unless a stop was requested.
        if (written < 0 && (errno == EINTR || errno == EAGAIN) && ! ScopedInterruptHandler::requested())
            continue;

        if (written <= 0)
        {
            ok = false;
            break;
        }

        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return ok;
}
