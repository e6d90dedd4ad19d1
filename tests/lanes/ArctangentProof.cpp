// velorina-arctangent-proof [--threads N] [--reference FILE] [--write-reference FILE]
//
// Proves on this machine that the lanes' arctangent gives exactly the atanf of Debian 12's C library
// on x86-64, bit for bit, for every one of the 2^32 floats (NaNs, infinities, zeros and denormals
// among them), in the lanes of every instruction set the processor runs, with denormals kept and
// with them flushed to zero. The floats are shared out among N threads (one per core by default).
//
// Where this machine's atanf is that function (Arctangent::lanesMatchLibrary), every float is
// compared with it. Elsewhere (arm64) the lanes' results are compared with those of x86-64 through
// the reference FILE (ArctangentReference.h; by default the one committed beside this file), which
// x86-64 checks its own atanf's results against too; --write-reference writes it anew there.
// Exits 0 when the proof holds, 1 when a float or a block differs, 2 on a bad argument or reference,
// and 77 (skipped) where the chain calls atanf itself, which needs no proof.
#include "ArctangentReference.h"
#include "dsp/Arctangent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int skipped = 77;
    constexpr int badArgument = 2;

    // Small enough that a thread's floats stay in its cache while each way computes them.
    constexpr std::uint32_t floatsPerChunk = 1u << 14;
    constexpr std::uint32_t numChunks = static_cast<std::uint32_t> (ArctangentReference::numFloats / floatsPerChunk);
    static_assert (ArctangentReference::floatsPerBlock % floatsPerChunk == 0);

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

    const char* nameOf (ArctangentReference::Mode mode)
    {
        return mode == ArctangentReference::Mode::flushed ? "denormals flushed to zero" : "denormals kept";
    }

    // Every float through each set's lanes in the threads' floating-point mode. Where the library is
    // the reference, each result is compared with atanf's (the first few differences kept) and
    // atanf's results are hashed; elsewhere each set's results are hashed.
    class Proof
    {
    public:
        Proof (std::vector<InstructionSet> setsToProve, bool compareWithLibrary, ArctangentReference::Mode modeToUse)
            : sets (std::move (setsToProve)),
              withLibrary (compareWithLibrary),
              mode (modeToUse),
              differences (sets.size()),
              numDifferent (sets.size()),
              hashes (withLibrary ? 1 : sets.size())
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

        // The block hashes of atanf's results (where compared with the library) or of the set's.
        ArctangentReference::BlockHashes hashesOf (size_t hashed) const
        {
            ArctangentReference::BlockHashes blockHashes {};

            for (size_t block = 0; block < blockHashes.size(); ++block)
                blockHashes[block] = hashes[hashed][block].load();

            return blockHashes;
        }

        bool reportDifferences (double seconds) const
        {
            auto holds = true;

            for (size_t s = 0; s < sets.size(); ++s)
            {
                std::printf ("%s, %s: %llu floats, %llu differ from atanf (%.1f s for all sets)\n", nameOf (sets[s]), nameOf (mode),
                             static_cast<unsigned long long> (ArctangentReference::numFloats),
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
            juce::FloatVectorOperations::disableDenormalisedNumberSupport (mode == ArctangentReference::Mode::flushed);
            std::vector<float> inputs (floatsPerChunk), expected (floatsPerChunk), actual (floatsPerChunk);

            for (auto chunk = nextChunk++; chunk < numChunks; chunk = nextChunk++)
            {
                const auto first = chunk * floatsPerChunk;

                for (std::uint32_t i = 0; i < floatsPerChunk; ++i)
                    inputs[i] = floatOf (first + i);

                if (withLibrary)
                {
                    for (std::uint32_t i = 0; i < floatsPerChunk; ++i)
                        expected[i] = libraryArctangent (inputs[i]);

                    addHashes (0, first, expected);
                }

                for (size_t s = 0; s < sets.size(); ++s)
                {
                    actual = inputs;
                    Arctangent::ofEach (actual.data(), actual.size(), sets[s]);

                    if (! withLibrary)
                        addHashes (s, first, actual);
                    else if (std::memcmp (actual.data(), expected.data(), actual.size() * sizeof (float)) != 0)
                        recordDifferences (s, inputs, expected, actual);
                }
            }
        }

        void addHashes (size_t hashed, std::uint32_t first, const std::vector<float>& results)
        {
            std::uint64_t sum = 0;

            for (std::uint32_t i = 0; i < floatsPerChunk; ++i)
                sum += ArctangentReference::hashOf (first + i, bitsOf (results[i]));

            hashes[hashed][first / ArctangentReference::floatsPerBlock] += sum;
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

        using AtomicBlockHashes = std::array<std::atomic<std::uint64_t>, ArctangentReference::numBlocks>;

        const std::vector<InstructionSet> sets;
        const bool withLibrary;
        const ArctangentReference::Mode mode;
        std::atomic<std::uint32_t> nextChunk { 0 };
        std::vector<std::vector<Difference>> differences;
        std::vector<std::atomic<std::uint64_t>> numDifferent;
        std::vector<AtomicBlockHashes> hashes;
        std::mutex differencesLock;
    };

    // The blocks whose hashes are not the reference's, each with the floats it holds; true when none.
    bool reportBlocks (const char* what, ArctangentReference::Mode mode, const ArctangentReference::BlockHashes& found,
                       const ArctangentReference::BlockHashes& reference)
    {
        size_t numDifferent = 0;

        for (size_t block = 0; block < found.size(); ++block)
            numDifferent += found[block] != reference[block] ? 1 : 0;

        std::printf ("%s, %s: %zu of %zu blocks of %u floats differ from x86-64's atanf\n", what, nameOf (mode), numDifferent, found.size(),
                     ArctangentReference::floatsPerBlock);

        for (size_t block = 0; block < found.size(); ++block)
            if (found[block] != reference[block])
                std::printf ("  the floats 0x%08x to 0x%08x\n", static_cast<unsigned> (block * ArctangentReference::floatsPerBlock),
                             static_cast<unsigned> ((block + 1) * ArctangentReference::floatsPerBlock - 1));

        return numDifferent == 0;
    }

    struct Options
    {
        unsigned threads = juce::jmax (1u, std::thread::hardware_concurrency());
        std::string reference = VELORINA_ARCTANGENT_REFERENCE;
        std::string writtenReference;
    };

    std::optional<Options> readOptions (int argc, char** argv)
    {
        Options options;

        for (int i = 1; i + 1 < argc; i += 2)
        {
            const std::string name = argv[i];
            const char* value = argv[i + 1];

            if (name == "--threads")
            {
                char* end = nullptr;
                const auto threads = std::strtoul (value, &end, 10);

                if (end == value || *end != '\0' || threads < 1 || threads > 1024)
                    return std::nullopt;

                options.threads = static_cast<unsigned> (threads);
            }
            else if (name == "--reference")
                options.reference = value;
            else if (name == "--write-reference")
                options.writtenReference = value;
            else
                return std::nullopt;
        }

        if (argc % 2 == 0)
            return std::nullopt;

        return options;
    }

    // Proves every set in one mode, against the reference where one is given; keeps the library's
    // block hashes where they are x86-64's.
    bool prove (const std::vector<InstructionSet>& sets, ArctangentReference::Mode mode, const Options& options,
                const ArctangentReference::Hashes* reference, ArctangentReference::Hashes& libraryHashes)
    {
        const auto withLibrary = Arctangent::lanesMatchLibrary();
        const auto start = std::chrono::steady_clock::now();
        Proof proof (sets, withLibrary, mode);
        proof.run (options.threads);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const auto modeIndex = static_cast<size_t> (mode);

        if (withLibrary)
        {
            libraryHashes[modeIndex] = proof.hashesOf (0);
            const auto holds = proof.reportDifferences (elapsed.count());
            return (reference == nullptr || reportBlocks ("atanf", mode, proof.hashesOf (0), (*reference)[modeIndex])) && holds;
        }

        auto holds = true;

        for (size_t s = 0; s < sets.size(); ++s)
        {
            std::printf ("%s, %s: %.1f s for all sets\n", nameOf (sets[s]), nameOf (mode), elapsed.count());
            holds = reportBlocks (nameOf (sets[s]), mode, proof.hashesOf (s), (*reference)[modeIndex]) && holds;
        }

        return holds;
    }
}

int main (int argc, char** argv)
{
    const auto options = readOptions (argc, argv);

    if (! options)
    {
        std::fprintf (stderr, "usage: velorina-arctangent-proof [--threads N] [--reference FILE] [--write-reference FILE] (N from 1 to 1024)\n");
        return badArgument;
    }

    if (! Arctangent::lanesByDefault())
    {
        std::printf ("The chain takes the C library's own atanf here: nothing to prove.\n");
        return skipped;
    }

    if (! options->writtenReference.empty() && ! Arctangent::lanesMatchLibrary())
    {
        std::fprintf (stderr, "velorina-arctangent-proof: only x86-64's atanf of glibc 2.36 writes the reference\n");
        return badArgument;
    }

    // Written anew, the reference is not read.
    const auto writing = ! options->writtenReference.empty();
    ArctangentReference::Hashes reference {};
    std::string problem;

    if (! writing && ! ArctangentReference::read (options->reference, reference, problem))
    {
        std::fprintf (stderr, "velorina-arctangent-proof: %s\n", problem.c_str());
        return badArgument;
    }

    std::vector<InstructionSet> sets;

    for (auto set : { InstructionSet::baseline, InstructionSet::avx2 })
        if (InstructionSets::isSupported (set))
            sets.push_back (set);

    std::printf ("Every float through the lanes of %zu instruction sets, on %u threads, against %s\n", sets.size(), options->threads,
                 Arctangent::lanesMatchLibrary() ? "this machine's atanf and the reference" : "the reference");
    auto holds = true;
    ArctangentReference::Hashes libraryHashes {};

    for (auto mode : { ArctangentReference::Mode::kept, ArctangentReference::Mode::flushed })
        holds = prove (sets, mode, *options, writing ? nullptr : &reference, libraryHashes) && holds;

    if (writing && holds)
    {
        if (! ArctangentReference::write (options->writtenReference, libraryHashes, problem))
        {
            std::fprintf (stderr, "velorina-arctangent-proof: %s\n", problem.c_str());
            return badArgument;
        }

        std::printf ("atanf's block hashes written to %s\n", options->writtenReference.c_str());
    }

    std::printf (holds ? "The lanes' arctangent is x86-64's atanf for every float.\n" : "The lanes' arctangent differs from x86-64's atanf.\n");
    return holds ? 0 : 1;
}
