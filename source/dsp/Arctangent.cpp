#include "Arctangent.h"

#include "Avx2Kernels.h"

#include <atomic>
#include <cstring>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace
{
    // The C library whose atanf the lanes carry over: glibc 2.36 as Debian 12 builds it. A later
    // glibc may carry another atanf, on every architecture.
    constexpr const char* referenceLibraryVersion = "2.36";

    bool runsReferenceLibraryVersion() noexcept
    {
#if defined(__GLIBC__)
        return std::strcmp (gnu_get_libc_version(), referenceLibraryVersion) == 0;
#else
        return false;
#endif
    }

    const bool referenceLibraryVersionRuns = runsReferenceLibraryVersion();
}

bool Arctangent::lanesMatchLibrary() noexcept
{
#if defined(__x86_64__)
    return referenceLibraryVersionRuns;
#else
    // The same version built for another architecture is another atanf: aarch64's rounds some floats
    // otherwise, its polynomial contracted into fused multiply-adds.
    return false;
#endif
}

bool Arctangent::lanesByDefault() noexcept
{
#if VELORINA_LANE_ARCTANGENT == 2
    // Left to the program (source/dsp/CMakeLists.txt): where Debian 12's C library runs, on x86-64
    // or aarch64, so that both give the samples of x86-64's atanf.
    return referenceLibraryVersionRuns;
#else
    return VELORINA_LANE_ARCTANGENT == 1;
#endif
}

namespace
{
    // Set as the library loads, after the check above.
    std::atomic<bool> lanesChosen { Arctangent::lanesByDefault() };
}

bool Arctangent::lanesInUse() noexcept
{
    return lanesChosen.load (std::memory_order_relaxed);
}

void Arctangent::useLanes (bool lanes) noexcept
{
    lanesChosen.store (lanes, std::memory_order_relaxed);
}

void Arctangent::ofEach (float* values, size_t numValues, InstructionSet set) noexcept
{
#if VELORINA_AVX2_KERNELS
    if (set == InstructionSet::avx2)
        return Avx2Kernels::arctangents (values, numValues);
#endif

    SaturationLanes::arctangentsOfAll<Lanes::Float4> (values, numValues);
}
