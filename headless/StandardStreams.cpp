#include "StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

int StandardInputStream::read (void* destination, int maxBytes)
{
    auto* bytes = static_cast<char*> (destination);
    int total = 0;

    while (total < maxBytes && ! endReached)
    {
        const auto got = ::read (STDIN_FILENO, bytes + total, (size_t) (maxBytes - total));

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            endReached = true;
        else
            total += (int) got;
    }

    position += total;
    return total;
}

bool StandardInputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < position)
        return false;

    char skipped[4096];

    while (position < newPosition && ! endReached)
        read (skipped, (int) juce::jmin ((juce::int64) sizeof (skipped), newPosition - position));

    return position == newPosition;
}

bool StandardInputStream::isTerminal() { return isatty (STDIN_FILENO) != 0; }

//==============================================================================
// A closed pipe is a failed write to report, not a signal that ends the program silently.
StandardOutputStream::StandardOutputStream()
    : previousPipeHandler (std::signal (SIGPIPE, SIG_IGN))
{
}

StandardOutputStream::~StandardOutputStream()
{
    std::signal (SIGPIPE, previousPipeHandler);
}

bool StandardOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (ok && numBytes > 0)
    {
        const auto written = ::write (STDOUT_FILENO, bytes, numBytes);

        if (written < 0 && errno == EINTR)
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

bool StandardOutputStream::isTerminal() { return isatty (STDOUT_FILENO) != 0; }
