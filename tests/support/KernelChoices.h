#pragma once

#include "dsp/Arctangent.h"
#include "dsp/InstructionSet.h"

#include <gtest/gtest.h>

#include <vector>

// The ways the chain's kernels can run on this machine: every instruction set it supports, and the
// lanes' own or the library's arctangent. A test runs once in each, which its failures name, and
// leaves the choice as it found it.
namespace KernelChoices
{
    inline const char* nameOf (InstructionSet set)
    {
        switch (set)
        {
            case InstructionSet::baseline: return "baseline lanes";
            case InstructionSet::avx2: return "AVX2 lanes";
        }

        return "unknown lanes";
    }

    inline std::vector<InstructionSet> supportedInstructionSets()
    {
        std::vector<InstructionSet> sets;

        for (auto set : { InstructionSet::baseline, InstructionSet::avx2 })
            if (InstructionSets::isSupported (set))
                sets.push_back (set);

        return sets;
    }

    template <typename Test>
    void forEachInstructionSet (Test&& test)
    {
        const auto before = InstructionSets::active();

        for (auto set : supportedInstructionSets())
        {
            SCOPED_TRACE (nameOf (set));
            InstructionSets::choose (set);
            test();
        }

        InstructionSets::choose (before);
    }

    // Both arctangents, the lanes' own only where it matches the library's here, in every
    // instruction set.
    template <typename Test>
    void forEachKernel (Test&& test)
    {
        const auto before = Arctangent::lanesInUse();

        for (auto lanes : { true, false })
        {
            if (lanes && ! Arctangent::lanesMatchLibrary())
                continue;

            SCOPED_TRACE (lanes ? "the lanes' arctangent" : "the library's arctangent");
            Arctangent::useLanes (lanes);
            forEachInstructionSet (test);
        }

        Arctangent::useLanes (before);
    }
}
