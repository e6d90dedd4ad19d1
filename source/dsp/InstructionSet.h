#pragma once

// The registers the chain's kernels are built for, chosen at run time by what the processor offers.
// Every set does, lane by lane, the very IEEE operations of the baseline (no fused multiply-add
// anywhere), so the samples never depend on the machine; a wider set only does more of them at once.
enum class InstructionSet
{
    // The vector extensions as the build's target has them: SSE2 on x86-64, NEON on arm64.
    baseline,
    // 256-bit registers on x86-64 processors that have AVX2.
    avx2
};

// Avx2Kernels.cpp, built for AVX2 (and for nothing more: no fused multiply-add), holds the kernels
// of that set; the build compiles it on x86-64 only.
#if defined(__x86_64__)
#define VELORINA_AVX2_KERNELS 1
#else
#define VELORINA_AVX2_KERNELS 0
#endif

#include <atomic>

namespace InstructionSets
{
    // Whether this processor, and the operating system with it, runs the set.
    bool isSupported (InstructionSet set) noexcept;

    // Set as the library loads to the widest supported set; code that runs before that sees the
    // baseline, which every processor runs.
    extern std::atomic<InstructionSet> activeSet;

    // The set the kernels use: the widest supported one, unless another was chosen.
    inline InstructionSet active() noexcept { return activeSet.load (std::memory_order_relaxed); }

    // Makes the kernels use a supported set from the next block on (the tests compare the sets on one
    // machine); any thread may call it.
    void choose (InstructionSet set) noexcept;
}
