#pragma once

#include "Arctangent.h"

#include <math.h>

// What the saturation stage computes every sample with, formed once from the controls.
struct SaturationGains
{
    double drive;
    float input, mix, dryShare, output;

    // 2/pi as a float: with it the curve's small-signal slope is 4/pi and a drive of 1 maps 1 to 1.
    static constexpr float twoOverPi = 0.63661975f;
};

// The saturation stage's arithmetic on lanes (SaturationStage::processSample's, lane by lane), for
// the baseline and the AVX2 build of the kernels.
namespace SaturationLanes
{
    namespace
    {
        // The gains in every lane, formed once per run of samples.
        template <typename Floats>
        struct LaneGains
        {
            using Doubles = Lanes::DoublesOf<Floats>;

            Floats input, mix, dryShare, twoOverPi, driveAsFloat;
            Doubles drive, output;

            VELORINA_LANES_INLINE explicit LaneGains (const SaturationGains& gains) noexcept
                : input (Floats {} + gains.input),
                  mix (Floats {} + gains.mix),
                  dryShare (Floats {} + gains.dryShare),
                  twoOverPi (Floats {} + SaturationGains::twoOverPi),
                  driveAsFloat (Floats {} + static_cast<float> (gains.drive)),
                  drive (Doubles {} + gains.drive),
                  output (Doubles {} + static_cast<double> (gains.output))
            {
            }

            // Whether the drive is a float (as it is when it comes from a parameter): the product of
            // two floats is exact in double, so rounding it to float is what multiplying in float gives,
            // with and without flush-to-zero.
            VELORINA_LANES_INLINE static bool driveIsFloat (const SaturationGains& gains) noexcept
            {
                return static_cast<double> (static_cast<float> (gains.drive)) == gains.drive;
            }

            VELORINA_LANES_INLINE Floats trim (Floats x) const noexcept { return input * x; }

            template <bool floatDrive = false>
            VELORINA_LANES_INLINE Floats driven (Floats u) const noexcept
            {
                if constexpr (floatDrive)
                    return driveAsFloat * u;
                else
                    return Lanes::narrow<Floats> (drive * Lanes::widen<Doubles> (u));
            }

            VELORINA_LANES_INLINE Floats blend (Floats curveValues, Floats u) const noexcept
            {
                const Floats wet = curveValues * twoOverPi * mix;
                const Doubles blended = 2.0 * (Lanes::widen<Doubles> (wet) / drive) + Lanes::widen<Doubles> (u * dryShare);
                return Lanes::narrow<Floats> (output * blended);
            }
        };

        // The registers of a run, all but the last full; the last one's upper lanes compute silence.
        template <typename Floats>
        struct Registers
        {
            float* samples;
            size_t numSamples;

            static constexpr size_t width = Lanes::width<Floats>;

            VELORINA_LANES_INLINE size_t count() const noexcept { return (numSamples + width - 1) / width; }

            VELORINA_LANES_INLINE Floats load (size_t i) const noexcept
            {
                const auto first = i * width;
                return first + width <= numSamples ? Lanes::load<Floats> (samples + first) : Lanes::loadFirst<Floats> (samples + first, numSamples - first);
            }

            VELORINA_LANES_INLINE void store (size_t i, Floats lanes) const noexcept
            {
                const auto first = i * width;

                if (first + width <= numSamples)
                    Lanes::store (samples + first, lanes);
                else
                    Lanes::storeFirst (samples + first, lanes, numSamples - first);
            }
        };

        // Registers that go through the stage side by side, each step taken for all of them before
        // the next: their long chains of dependent operations then run at once.
        constexpr size_t registersSideBySide = 3;

        template <size_t count, bool floatDrive, typename Floats>
        VELORINA_LANES_INLINE void saturateSideBySide (const LaneGains<Floats>& gains, const Registers<Floats>& registers, size_t first) noexcept
        {
            Floats u[count], driven[count], reduced[count], series[count];

            for (size_t k = 0; k < count; ++k)
                u[k] = gains.trim (registers.load (first + k));

            for (size_t k = 0; k < count; ++k)
                driven[k] = gains.template driven<floatDrive> (u[k]);

            for (size_t k = 0; k < count; ++k)
                reduced[k] = Arctangent::reducedArgument (driven[k]);

            for (size_t k = 0; k < count; ++k)
                series[k] = Arctangent::series (reduced[k]);

            for (size_t k = 0; k < count; ++k)
                registers.store (first + k, gains.blend (Arctangent::fromSeries (driven[k], reduced[k], series[k]), u[k]));
        }

        template <bool floatDrive, typename Floats>
        VELORINA_LANES_INLINE void saturateWithLaneArctangent (const LaneGains<Floats>& gains, const Registers<Floats>& registers) noexcept
        {
            const auto count = registers.count();
            size_t i = 0;

            for (; i + registersSideBySide <= count; i += registersSideBySide)
                saturateSideBySide<registersSideBySide, floatDrive> (gains, registers, i);

            for (; i < count; ++i)
                saturateSideBySide<1, floatDrive> (gains, registers, i);
        }

        // The library's arctangent of each lane, where the lanes' own does not match it.
        template <typename Floats>
        VELORINA_LANES_INLINE void saturateWithLibraryArctangent (const LaneGains<Floats>& gains, const Registers<Floats>& registers) noexcept
        {
            for (size_t i = 0; i < registers.count(); ++i)
            {
                const auto u = gains.trim (registers.load (i));
                auto curveValues = gains.driven (u);

                for (size_t lane = 0; lane < Lanes::width<Floats>; ++lane)
                    curveValues[lane] = ::atanf (curveValues[lane]);

                registers.store (i, gains.blend (curveValues, u));
            }
        }

        // Trim, drive, arctangent, blend and output gain, without leaving the registers.
        template <typename Floats>
        VELORINA_LANES_INLINE void saturateAll (const SaturationGains& gains, float* samples, size_t numSamples, bool laneArctangent) noexcept
        {
            const LaneGains<Floats> laneGains (gains);
            const Registers<Floats> registers { samples, numSamples };

            if (! laneArctangent)
                saturateWithLibraryArctangent (laneGains, registers);
            else if (LaneGains<Floats>::driveIsFloat (gains))
                saturateWithLaneArctangent<true> (laneGains, registers);
            else
                saturateWithLaneArctangent<false> (laneGains, registers);
        }

        template <typename Floats>
        VELORINA_LANES_INLINE void arctangentsOfAll (float* values, size_t numValues) noexcept
        {
            const Registers<Floats> registers { values, numValues };

            for (size_t i = 0; i < registers.count(); ++i)
                registers.store (i, Arctangent::ofLanes (registers.load (i)));
        }
    }
}
