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

            Floats input, mix, dryShare, twoOverPi;
            Doubles drive, output;

            VELORINA_LANES_INLINE explicit LaneGains (const SaturationGains& gains) noexcept
                : input (Floats {} + gains.input),
                  mix (Floats {} + gains.mix),
                  dryShare (Floats {} + gains.dryShare),
                  twoOverPi (Floats {} + SaturationGains::twoOverPi),
                  drive (Doubles {} + gains.drive),
                  output (Doubles {} + static_cast<double> (gains.output))
            {
            }

            VELORINA_LANES_INLINE Floats trim (Floats x) const noexcept { return input * x; }
            VELORINA_LANES_INLINE Floats driven (Floats u) const noexcept { return Lanes::narrow<Floats> (drive * Lanes::widen<Doubles> (u)); }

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

        // One register's way through the stage with the lanes' own arctangent, in three steps: trim,
        // drive and the arctangent's reduced argument; its series; the arctangent and the blend.
        template <typename Floats>
        struct InFlight
        {
            Floats u, driven, reduced, series;

            VELORINA_LANES_INLINE static InFlight start (const LaneGains<Floats>& gains, Floats x) noexcept
            {
                const auto u = gains.trim (x);
                const auto driven = gains.driven (u);
                return { u, driven, Arctangent::reducedArgument (driven), Floats {} };
            }

            VELORINA_LANES_INLINE void continueWithSeries() noexcept { series = Arctangent::series (reduced); }

            VELORINA_LANES_INLINE Floats finish (const LaneGains<Floats>& gains) const noexcept
            {
                return gains.blend (Arctangent::fromSeries (driven, reduced, series), u);
            }
        };

        // Each register's three steps are taken in three turns of the loop, beside the later steps of
        // the two registers before it, so that no register's long chain of dependent operations holds
        // up the ones after it.
        template <typename Floats>
        VELORINA_LANES_INLINE void saturateWithLaneArctangent (const LaneGains<Floats>& gains, const Registers<Floats>& registers) noexcept
        {
            using Step = InFlight<Floats>;
            const auto count = registers.count();

            if (count == 0)
                return;

            auto newer = Step::start (gains, registers.load (0));

            if (count == 1)
            {
                newer.continueWithSeries();
                registers.store (0, newer.finish (gains));
                return;
            }

            newer.continueWithSeries();
            auto older = newer;
            newer = Step::start (gains, registers.load (1));

            for (size_t i = 2; i < count; ++i)
            {
                const auto newest = Step::start (gains, registers.load (i));
                newer.continueWithSeries();
                registers.store (i - 2, older.finish (gains));
                older = newer;
                newer = newest;
            }

            newer.continueWithSeries();
            registers.store (count - 2, older.finish (gains));
            registers.store (count - 1, newer.finish (gains));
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

            if (laneArctangent)
                saturateWithLaneArctangent (laneGains, registers);
            else
                saturateWithLibraryArctangent (laneGains, registers);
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
