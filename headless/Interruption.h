#pragma once

// Catches Ctrl-C and termination while it exists, so that a render (or every render of a batch)
// can stop cleanly, remove its temporary file and exit with the interrupted code.
class ScopedInterruptHandler
{
public:
    ScopedInterruptHandler();
    ~ScopedInterruptHandler();

    // True once the user has asked to stop; safe to ask from any thread.
    static bool requested() noexcept;

    ScopedInterruptHandler (const ScopedInterruptHandler&) = delete;
    ScopedInterruptHandler& operator= (const ScopedInterruptHandler&) = delete;
};
