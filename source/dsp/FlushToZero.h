#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
#include <xmmintrin.h>

// Denormals flushed to zero, and read as zero, while a block runs: juce::ScopedNoDenormals with the
// control register read and written inline, since JUCE's calls out of line cost a block of a frame
// or two more than setting the flags does.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept { _mm_setcsr (saved | flushToZeroAndDenormalsAreZero); }
    ~ScopedFlushToZero() noexcept { _mm_setcsr (saved); }

private:
    // MXCSR's flush-to-zero (bit 15) and denormals-are-zero (bit 6), the flags JUCE sets.
    static constexpr unsigned int flushToZeroAndDenormalsAreZero = 0x8040;
    const unsigned int saved = _mm_getcsr();

    JUCE_DECLARE_NON_COPYABLE (ScopedFlushToZero)
};
#else
using ScopedFlushToZero = juce::ScopedNoDenormals;
#endif
