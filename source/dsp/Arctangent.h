#pragma once

#include "InstructionSet.h"
#include "Lanes.h"

// The single-precision arctangent of every lane, bit for bit what atanf returns for that lane's float
// in Debian 12's C library (glibc 2.36) on x86-64, where it is one plain function built for baseline
// x86-64. Its method is carried over operation for operation and in the same order, each lane taking
// the branch the library takes for its value, so that the sound of a build depends neither on the
// registers it runs on nor on the architecture: on aarch64, whose glibc builds the same method with
// fused multiply-adds and so rounds some floats otherwise, the lanes still give x86-64's values.
// velorina-arctangent-proof checks every float, with and without flush-to-zero. Where the chain is
// not to take the lanes, lanesByDefault() says so and it calls atanf instead.
//
// aarch64 decides before rounding, x86-64 after, whether a result is below the smallest normal float,
// so with flush-to-zero a result that only rounding lifts to 2^-126 is zero there alone. No value the
// arctangent keeps comes near: below 2^-29 it is the argument itself and the series runs on 0, and
// from there on every product and sum of the series is at least 2^-122 in magnitude, or exactly zero.
//
// The method and its constants are fdlibm's atanf:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted, provided that
//   this notice is preserved.
namespace Arctangent
{
    // Whether ofLanes gives exactly what atanf gives here: where the C library is the one the lanes
    // carry over, x86-64's glibc 2.36.
    bool lanesMatchLibrary() noexcept;

    // Whether the chain takes ofLanes' arctangent unless chosen otherwise: decided by the build
    // (VELORINA_LANE_ARCTANGENT) and, where the build leaves it to the program, by the C library it
    // runs with.
    bool lanesByDefault() noexcept;

    // Whether the chain takes ofLanes' arctangent (else atanf's): lanesByDefault(), unless chosen
    // otherwise. The tests choose, to compare both ways on one machine; any thread may.
    bool lanesInUse() noexcept;
    void useLanes (bool lanes) noexcept;

    // Replaces each value by ofLanes' arctangent of it, in the given instruction set's lanes (one
    // that InstructionSets::isSupported), whatever lanesInUse() says: what the proof checks.
    void ofEach (float* values, size_t numValues, InstructionSet set) noexcept;

    namespace Constants
    {
        // The library's arctangent at the points its argument is reduced about (0.5, 1, 1.5 and
        // infinity), as a high part and the low part the high one misses.
        inline constexpr float high[] { 4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f };
        inline constexpr float low[] { 5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f };

        // The odd series' coefficients, in two halves evaluated side by side. The library subtracts
        // the negative ones, which are given here as their magnitudes.
        inline constexpr float even[] { 3.3333334327e-01f, 1.4285714924e-01f, 9.0908870101e-02f, 6.6610731184e-02f, 4.9768779427e-02f, 1.6285819933e-02f };
        inline constexpr float oddMagnitudes[] { 2.0000000298e-01f, 1.1111110449e-01f, 7.6918758452e-02f, 5.8335702866e-02f };
        inline constexpr float oddLast = -3.6531571299e-02f;

        // The float bits that bound the library's intervals of |x|.
        inline constexpr std::int32_t tinyBelow = 0x31000000;         // 2^-29: atan (x) is x
        inline constexpr std::int32_t unreducedBelow = 0x3ee00000;    // 7/16
        inline constexpr std::int32_t halfBelow = 0x3f300000;         // 11/16: reduced about 0.5 below
        inline constexpr std::int32_t oneBelow = 0x3f980000;          // 19/16: about 1 below
        inline constexpr std::int32_t oneAndHalfBelow = 0x401c0000;   // 39/16: about 1.5 below, about infinity from here
        inline constexpr std::int32_t hugeFrom = 0x4c000000;          // 2^25: +-pi/2 from here
        inline constexpr std::int32_t infinityBits = 0x7f800000;
    }

    namespace
    {
        // Which of the library's intervals each lane's argument lies in.
        template <typename Floats>
        struct Intervals
        {
            using Ints = Lanes::IntsOf<Floats>;

            Ints bits, magnitudeBits, reduced, aboveHalf, aboveOne, aboveOneAndHalf;

            VELORINA_LANES_INLINE explicit Intervals (Floats x) noexcept
                : bits (Lanes::bitsOf (x)),
                  magnitudeBits (bits & 0x7fffffff),
                  reduced (atLeast (Constants::unreducedBelow)),
                  aboveHalf (atLeast (Constants::halfBelow)),
                  aboveOne (atLeast (Constants::oneBelow)),
                  aboveOneAndHalf (atLeast (Constants::oneAndHalfBelow))
            {
            }

            VELORINA_LANES_INLINE Ints atLeast (std::int32_t bound) const noexcept { return magnitudeBits > (Ints {} + (bound - 1)); }

            // One of four values by the point the argument is reduced about.
            VELORINA_LANES_INLINE Floats pick (float half, float one, float oneAndHalf, float infinity) const noexcept
            {
                return Lanes::select (aboveOneAndHalf, broadcast (infinity),
                                      Lanes::select (aboveOne, broadcast (oneAndHalf), Lanes::select (aboveHalf, broadcast (one), broadcast (half))));
            }

            VELORINA_LANES_INLINE Floats pick (const float (&values)[4]) const noexcept { return pick (values[0], values[1], values[2], values[3]); }

            VELORINA_LANES_INLINE static Floats broadcast (float value) noexcept { return Floats {} + value; }
        };

        // The argument the series is evaluated at: x itself below 7/16, else reduced about 0.5, 1, 1.5
        // or infinity by (2a - 1) / (a + 2), (a - 1) / (a + 1), (a - 1.5) / (1.5 a + 1) or -1 / a,
        // a = |x|. All four are (a m - n) / (a n + m) with m = 2, 1, 1, 0 and n = 1, 1, 1.5, 1:
        // multiplying by 0, 1 or 2 is exact, and 1.5 a the library rounds too, so each lane rounds
        // exactly as the library's expression for its interval. Below 2^-29 and from 2^25 on the
        // result does not come from the series; it runs on 0 there, which spares the processor the slow
        // arithmetic of the denormal values it would reach, where they are not flushed to zero.
        template <typename Floats>
        VELORINA_LANES_INLINE Floats reducedArgument (Floats x) noexcept
        {
            const Intervals<Floats> in (x);
            const Floats a = Lanes::floatsOf<Floats> (in.magnitudeBits);
            const Floats m = in.pick (2.0f, 1.0f, 1.0f, 0.0f);
            const Floats n = in.pick (1.0f, 1.0f, 1.5f, 1.0f);
            const Floats t = Lanes::select (in.reduced, (a * m - n) / (a * n + m), x);
            return Lanes::select (in.atLeast (Constants::tinyBelow) & ~in.atLeast (Constants::hugeFrom), t, Floats {});
        }

        // t times the odd series in t^2 that the library sums, less its first term t.
        template <typename Floats>
        VELORINA_LANES_INLINE Floats series (Floats t) noexcept
        {
            using namespace Constants;
            const Floats z = t * t;
            const Floats w = z * z;
            const Floats s1 = z * (even[0] + w * (even[1] + w * (even[2] + w * (even[3] + w * (even[4] + w * even[5])))));
            const Floats s2 = w * (w * (w * (w * (oddLast * w - oddMagnitudes[3]) - oddMagnitudes[2]) - oddMagnitudes[1]) - oddMagnitudes[0]);
            return t * (s1 + s2);
        }

        // The arctangent of x from its reduced argument t and the series at t.
        template <typename Floats>
        VELORINA_LANES_INLINE Floats fromSeries (Floats x, Floats t, Floats product) noexcept
        {
            using namespace Constants;
            const Intervals<Floats> in (x);
            const auto signBit = in.bits & static_cast<std::int32_t> (0x80000000u);

            const Floats unreducedResult = t - product;
            const Floats reducedMagnitude = in.pick (high) - ((product - in.pick (low)) - t);
            const Floats reducedResult = Lanes::floatsOf<Floats> (Lanes::bitsOf (reducedMagnitude) ^ signBit);

            // From 2^25 on the library returns pi/2 high + low, or -pi/2 high - low, which is the same
            // magnitude rounded; for a NaN, NaN + NaN. Below 2^-29 the argument itself.
            static_assert (-high[3] - low[3] == -(low[3] + high[3]));
            const Floats huge = Lanes::floatsOf<Floats> (Lanes::bitsOf (in.broadcast (low[3] + high[3])) ^ signBit);
            const Floats beyond = Lanes::select (in.magnitudeBits > infinityBits, x + x, huge);

            const Floats result = Lanes::select (in.reduced, reducedResult, unreducedResult);
            return Lanes::select (in.atLeast (hugeFrom), beyond, Lanes::select (in.atLeast (tinyBelow), result, x));
        }

        template <typename Floats>
        VELORINA_LANES_INLINE Floats ofLanes (Floats x) noexcept
        {
            const auto t = reducedArgument (x);
            return fromSeries (x, t, series (t));
        }
    }
}
