#include "Arctangent.h"

#include "Avx2Kernels.h"

#include <atomic>
#include <cstring>

#if VELORINA_LANE_ARCTANGENT == 2 && defined(__GLIBC__) && defined(__x86_64__)
#include <gnu/libc-version.h>

namespace
{
    // The proof holds for this C library: glibc 2.36 as Debian 12 builds it for x86-64, whose atanf
    // is one plain function for every processor. A later glibc may carry another atanf.
    constexpr const char* provenLibraryVersion = "2.36";

    const bool runningProvenLibrary = std::strcmp (gnu_get_libc_version(), provenLibraryVersion) == 0;
}

bool Arctangent::lanesMatchLibrary() noexcept
{
    return runningProvenLibrary;
}
#else
bool Arctangent::lanesMatchLibrary() noexcept
{
    // Chosen by the build: on (1) where the proof was run for the target's own library, else off.
    return VELORINA_LANE_ARCTANGENT == 1;
}
#endif

namespace
{
    // Set as the library loads, after the check above.
    std::atomic<bool> lanesChosen { Arctangent::lanesMatchLibrary() };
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
