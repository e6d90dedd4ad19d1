#pragma once

#include <cstring>

// Four floats side by side in one register, with GCC's and Clang's vector extensions (SSE2 on
// x86-64). An operation on a Float4 is, lane by lane, the very IEEE operation the scalar code does
// on one float, so a lane gives exactly the samples the scalar code gives: the build forbids
// fusing a multiply and an add (-ffp-contract=off), and nothing here reorders an expression.
namespace Lanes
{
    using Float4 = float __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));
    using Double4 = double __attribute__ ((vector_size (32)));

    inline Float4 load (const float* source) noexcept
    {
        Float4 lanes;
        std::memcpy (&lanes, source, sizeof (lanes));
        return lanes;
    }

    inline void store (float* destination, Float4 lanes) noexcept
    {
        std::memcpy (destination, &lanes, sizeof (lanes));
    }

    // Two floats, in lanes 0 and 1 and again in lanes 2 and 3.
    inline Float4 loadPairTwice (const float* source) noexcept
    {
        Float2 pair;
        std::memcpy (&pair, source, sizeof (pair));
        return __builtin_shufflevector (pair, pair, 0, 1, 0, 1);
    }

    inline void storeLowPair (float* destination, Float4 lanes) noexcept
    {
        const Float2 pair = __builtin_shufflevector (lanes, lanes, 0, 1);
        std::memcpy (destination, &pair, sizeof (pair));
    }

    // (a0, a1, b0, b1)
    inline Float4 lowPairs (Float4 a, Float4 b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 4, 5); }

    // (a2, a3, b2, b3)
    inline Float4 highPairs (Float4 a, Float4 b) noexcept { return __builtin_shufflevector (a, b, 2, 3, 6, 7); }

    // (a0, a1, b2, b3)
    inline Float4 lowPairOfFirst (Float4 a, Float4 b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 6, 7); }
}
