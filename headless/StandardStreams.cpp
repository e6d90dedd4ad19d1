/*
 * Writes straight to the descriptor, with no buffer to flush. SIGPIPE stays ignored for the
 * object's lifetime, and the destructor restores the earlier handler. The first failure clears
 * `ok`, and later writes then send nothing.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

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

        // A pipe may take only part: if 600 of 1000 bytes go, the next round sends 400.
        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return ok;
}

bool StandardOutputStream::isTerminal() { return isatty (STDOUT_FILENO) != 0; }
