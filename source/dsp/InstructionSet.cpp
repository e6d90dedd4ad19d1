#include "InstructionSet.h"

#include <atomic>

namespace
{
    InstructionSet widestSupported() noexcept
    {
        return InstructionSets::isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::baseline;
    }
}

std::atomic<InstructionSet> InstructionSets::activeSet { widestSupported() };

bool InstructionSets::isSupported (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::baseline: return true;
        case InstructionSet::avx2:
#if VELORINA_AVX2_KERNELS
            // The compiler's check asks the operating system too whether it saves the wide registers.
            // The explicit initialisation lets it run among the library's static constructors.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2");
#else
            return false;
#endif
    }

    return false;
}

void InstructionSets::choose (InstructionSet set) noexcept
{
    if (isSupported (set))
        activeSet.store (set, std::memory_order_relaxed);
}
