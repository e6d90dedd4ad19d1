#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Floats side by side in registers, with GCC's and Clang's vector extensions: four in one SSE or
// NEON register, eight in one AVX register or two of the narrower ones. An operation on lanes is,
// lane by lane, the very IEEE operation the scalar code does on one float, so a lane gives exactly
// the samples the scalar code gives: the build forbids fusing a multiply and an add
// (-ffp-contract=off), and nothing here reorders an expression.
//
// The source file built for wider registers (Avx2Kernels.cpp) includes the helpers too. They are
// each source file's own (an unnamed namespace), so that no copy built for those registers is ever
// shared with the baseline code, which may run where they are missing; and always inlined, so that a
// register passed between them never goes through memory.
#define VELORINA_LANES_INLINE [[gnu::always_inline]] inline

namespace Lanes
{
    using Float2 = float __attribute__ ((vector_size (8)));
    using Float4 = float __attribute__ ((vector_size (16)));
    using Float8 = float __attribute__ ((vector_size (32)));
    using Int4 = std::int32_t __attribute__ ((vector_size (16)));
    using Int8 = std::int32_t __attribute__ ((vector_size (32)));
    using Double4 = double __attribute__ ((vector_size (32)));
    using Double8 = double __attribute__ ((vector_size (64)));

    // The integer and double lanes as many as the float lanes.
    template <typename Floats>
    struct Companions;

    template <>
    struct Companions<Float4>
    {
        using Ints = Int4;
        using Doubles = Double4;
    };

    template <>
    struct Companions<Float8>
    {
        using Ints = Int8;
        using Doubles = Double8;
    };

    template <typename Floats>
    using IntsOf = typename Companions<Floats>::Ints;

    template <typename Floats>
    using DoublesOf = typename Companions<Floats>::Doubles;

    template <typename Floats>
    inline constexpr size_t width = sizeof (Floats) / sizeof (float);
}

namespace Lanes
{
    namespace
    {
        template <typename Floats>
        VELORINA_LANES_INLINE Floats load (const float* source) noexcept
        {
            Floats lanes;
            std::memcpy (&lanes, source, sizeof (lanes));
            return lanes;
        }

        template <typename Floats>
        VELORINA_LANES_INLINE void store (float* destination, Floats lanes) noexcept
        {
            std::memcpy (destination, &lanes, sizeof (lanes));
        }

        // The first count floats (fewer than the lanes), the other lanes zero. Lane by lane over all
        // the lanes, which the compiler unrolls, where a loop of count copies would become a call of
        // the C library's memcpy.
        template <typename Floats>
        VELORINA_LANES_INLINE Floats loadFirst (const float* source, size_t count) noexcept
        {
            Floats lanes {};

            for (size_t i = 0; i < width<Floats>; ++i)
                lanes[i] = i < count ? source[i] : 0.0f;

            return lanes;
        }

        template <typename Floats>
        VELORINA_LANES_INLINE void storeFirst (float* destination, Floats lanes, size_t count) noexcept
        {
            for (size_t i = 0; i < width<Floats>; ++i)
                if (i < count)
                    destination[i] = lanes[i];
        }

        template <typename Floats>
        VELORINA_LANES_INLINE IntsOf<Floats> bitsOf (Floats lanes) noexcept
        {
            return reinterpret_cast<IntsOf<Floats>> (lanes);
        }

        template <typename Floats, typename Ints>
        VELORINA_LANES_INLINE Floats floatsOf (Ints bits) noexcept
        {
            return reinterpret_cast<Floats> (bits);
        }

        // Per lane: ifTrue where the mask (a comparison's result) is set, else ifFalse; bits are only
        // moved, so a denormal or a NaN passes unchanged.
        template <typename Floats>
        VELORINA_LANES_INLINE Floats select (IntsOf<Floats> mask, Floats ifTrue, Floats ifFalse) noexcept
        {
            return mask ? ifTrue : ifFalse;
        }

        template <typename Doubles, typename Floats>
        VELORINA_LANES_INLINE Doubles widen (Floats lanes) noexcept
        {
            return __builtin_convertvector(lanes, Doubles);
        }

        template <typename Floats, typename Doubles>
        VELORINA_LANES_INLINE Floats narrow (Doubles lanes) noexcept
        {
            return __builtin_convertvector(lanes, Floats);
        }

        // Two floats, in lanes 0 and 1 and again in lanes 2 and 3.
        VELORINA_LANES_INLINE Float4 loadPairTwice (const float* source) noexcept
        {
            Float2 pair;
            std::memcpy (&pair, source, sizeof (pair));
            return __builtin_shufflevector (pair, pair, 0, 1, 0, 1);
        }

        VELORINA_LANES_INLINE void storeLowPair (float* destination, Float4 lanes) noexcept
        {
            const Float2 pair = __builtin_shufflevector (lanes, lanes, 0, 1);
            std::memcpy (destination, &pair, sizeof (pair));
        }

        // (a0, a1, b0, b1)
        VELORINA_LANES_INLINE Float4 lowPairs (Float4 a, Float4 b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 4, 5); }

        // (a2, a3, b2, b3)
        VELORINA_LANES_INLINE Float4 highPairs (Float4 a, Float4 b) noexcept { return __builtin_shufflevector (a, b, 2, 3, 6, 7); }

        // (a0, a1, b2, b3)
        VELORINA_LANES_INLINE Float4 lowPairOfFirst (Float4 a, Float4 b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 6, 7); }

        // The four lower and the four upper lanes of eight, and eight made of two fours. The upper half
        // is extracted as such where the compiler knows the instruction for it (it may otherwise permute
        // the whole register, slow on processors that split it in two).
        VELORINA_LANES_INLINE Float4 lowHalf (Float8 lanes) noexcept { return __builtin_shufflevector (lanes, lanes, 0, 1, 2, 3); }
#if defined(__AVX__)
        VELORINA_LANES_INLINE Float4 highHalf (Float8 lanes) noexcept
        {
            return __builtin_ia32_vextractf128_ps256 (lanes, 1);
        }
#else
        VELORINA_LANES_INLINE Float4 highHalf (Float8 lanes) noexcept
        {
            return __builtin_shufflevector (lanes, lanes, 4, 5, 6, 7);
        }
#endif
        VELORINA_LANES_INLINE Float8 join (Float4 low, Float4 high) noexcept
        {
            return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
        }

        // Eight lanes as two registers of four, for targets without wider registers: computed side by
        // side like a Float8, but never shuffled through memory as a compiler may do with one there.
        struct Float4Pair
        {
            Float4 low, high;
        };

        VELORINA_LANES_INLINE Float4Pair operator* (Float4Pair a, Float4Pair b) noexcept { return { a.low * b.low, a.high * b.high }; }
        VELORINA_LANES_INLINE Float4Pair operator+ (Float4Pair a, Float4Pair b) noexcept { return { a.low + b.low, a.high + b.high }; }
        VELORINA_LANES_INLINE Float4Pair operator- (Float4Pair a, Float4Pair b) noexcept { return { a.low - b.low, a.high - b.high }; }
        VELORINA_LANES_INLINE Float4 lowHalf (Float4Pair lanes) noexcept { return lanes.low; }
        VELORINA_LANES_INLINE Float4 highHalf (Float4Pair lanes) noexcept { return lanes.high; }

        template <typename Eight>
        VELORINA_LANES_INLINE Eight join (Float4 low, Float4 high) noexcept;

        template <>
        VELORINA_LANES_INLINE Float8 join<Float8> (Float4 low, Float4 high) noexcept
        {
            return join (low, high);
        }

        template <>
        VELORINA_LANES_INLINE Float4Pair join<Float4Pair> (Float4 low, Float4 high) noexcept
        {
            return { low, high };
        }
    }
}
