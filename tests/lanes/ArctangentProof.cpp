// velorina-arctangent-proof [--threads N]
//
// Proves on this machine what Arctangent::lanesMatchLibrary() claims: that the lanes' arctangent
// gives exactly the C library's atanf, bit for bit, for every one of the 2^32 floats (NaNs,
// infinities, zeros and denormals among them), in the lanes of every instruction set the processor
// runs, with denormals kept and with them flushed to zero. The floats are shared out among N threads
// (one per core by default). Exits 0 when the proof holds, 1 when a float differs, 2 on a bad
// argument, and 77 (skipped) where the chain calls atanf itself, which needs no proof.
#include "dsp/Arctangent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int skipped = 77;
    constexpr std::uint64_t numFloats = std::uint64_t { 1 } << 32;

    // Small enough that a thread's floats stay in its cache while each way computes them.
    constexpr std::uint32_t floatsPerChunk = 1u << 14;
    constexpr std::uint32_t numChunks = static_cast<std::uint32_t> (numFloats / floatsPerChunk);

    // Called through a pointer the compiler cannot see through, so every value comes from the
    // library's own function, never from a compile-time evaluation.
    float (*volatile libraryArctangent) (float) = ::atanf;

    struct Difference
    {
        std::uint32_t input, expected, actual;
    };

    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    float floatOf (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    const char* nameOf (InstructionSet set)
    {
        return set == InstructionSet::avx2 ? "AVX2 lanes" : "baseline lanes";
    }

    // Every float through the library and through each set's lanes, in the thread's floating-point
    // mode; differences per set, the first few of them kept.
    class Proof
    {
    public:
        Proof (std::vector<InstructionSet> setsToProve, bool flushToZeroToUse)
            : sets (std::move (setsToProve)), flushToZero (flushToZeroToUse), differences (sets.size()), numDifferent (sets.size())
        {
        }

        void run (unsigned numThreads)
        {
            std::vector<std::thread> threads;

            for (unsigned i = 0; i < numThreads; ++i)
                threads.emplace_back ([this] { work(); });

            for (auto& thread : threads)
                thread.join();
        }

        bool report (double seconds) const
        {
            auto holds = true;

            for (size_t s = 0; s < sets.size(); ++s)
            {
                std::printf ("%s, %s: %llu floats, %llu differ from atanf (%.1f s for all sets)\n", nameOf (sets[s]),
                             flushToZero ? "denormals flushed to zero" : "denormals kept", static_cast<unsigned long long> (numFloats),
                             static_cast<unsigned long long> (numDifferent[s].load()), seconds);

                for (const auto& d : differences[s])
                    std::printf ("  atanf (%a) [0x%08x] is %a [0x%08x], the lanes give %a [0x%08x]\n", floatOf (d.input), d.input,
                                 floatOf (d.expected), d.expected, floatOf (d.actual), d.actual);

                holds = holds && numDifferent[s] == 0;
            }

            return holds;
        }

    private:
        static constexpr size_t differencesShown = 10;

        void work()
        {
            // The mode is the thread's own; it is this thread's from here to its end.
            juce::FloatVectorOperations::disableDenormalisedNumberSupport (flushToZero);
            std::vector<float> inputs (floatsPerChunk), expected (floatsPerChunk), actual (floatsPerChunk);

            for (auto chunk = nextChunk++; chunk < numChunks; chunk = nextChunk++)
            {
                for (std::uint32_t i = 0; i < floatsPerChunk; ++i)
                    inputs[i] = floatOf (chunk * floatsPerChunk + i);

                for (std::uint32_t i = 0; i < floatsPerChunk; ++i)
                    expected[i] = libraryArctangent (inputs[i]);

                for (size_t s = 0; s < sets.size(); ++s)
                {
                    actual = inputs;
                    Arctangent::ofEach (actual.data(), actual.size(), sets[s]);

                    if (std::memcmp (actual.data(), expected.data(), actual.size() * sizeof (float)) != 0)
                        recordDifferences (s, inputs, expected, actual);
                }
            }
        }

        void recordDifferences (size_t s, const std::vector<float>& inputs, const std::vector<float>& expected, const std::vector<float>& actual)
        {
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                if (bitsOf (actual[i]) == bitsOf (expected[i]))
                    continue;

                if (numDifferent[s]++ < differencesShown)
                {
                    const std::lock_guard<std::mutex> lock (differencesLock);
                    differences[s].push_back ({ bitsOf (inputs[i]), bitsOf (expected[i]), bitsOf (actual[i]) });
                }
            }
        }

        const std::vector<InstructionSet> sets;
        const bool flushToZero;
        std::atomic<std::uint32_t> nextChunk { 0 };
        std::vector<std::vector<Difference>> differences;
        std::vector<std::atomic<std::uint64_t>> numDifferent;
        std::mutex differencesLock;
    };

    bool readThreads (int argc, char** argv, unsigned& threads)
    {
        threads = juce::jmax (1u, std::thread::hardware_concurrency());

        if (argc == 1)
            return true;

        if (argc == 3 && std::strcmp (argv[1], "--threads") == 0)
        {
            char* end = nullptr;
            const auto value = std::strtoul (argv[2], &end, 10);

            if (end != argv[2] && *end == '\0' && value >= 1 && value <= 1024)
            {
                threads = static_cast<unsigned> (value);
                return true;
            }
        }

        std::fprintf (stderr, "velorina-arctangent-proof: expected no arguments or --threads N (N from 1 to 1024)\n");
        return false;
    }
}

int main (int argc, char** argv)
{
    unsigned threads = 1;

    if (! readThreads (argc, argv, threads))
        return 2;

    if (! Arctangent::lanesMatchLibrary())
    {
        std::printf ("The chain takes the C library's own atanf here: nothing to prove.\n");
        return skipped;
    }

    std::vector<InstructionSet> sets;

    for (auto set : { InstructionSet::baseline, InstructionSet::avx2 })
        if (InstructionSets::isSupported (set))
            sets.push_back (set);

    std::printf ("Every float through atanf and the lanes of %zu instruction sets, on %u threads\n", sets.size(), threads);
    auto holds = true;

    for (auto flushToZero : { false, true })
    {
        const auto start = std::chrono::steady_clock::now();
        Proof proof (sets, flushToZero);
        proof.run (threads);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        holds = proof.report (elapsed.count()) && holds;
    }

    std::printf (holds ? "The lanes' arctangent is the library's for every float.\n" : "The lanes' arctangent differs from the library's.\n");
    return holds ? 0 : 1;
}
