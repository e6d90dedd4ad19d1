/*
 * Converts the table of block hashes to text and back, one line per mode and block: the mode's
 * name, the block in hex and its hash in hex. read takes the lines in any order but wants each
 * mode and block exactly once, so true means that every entry of hashes was filled. Both functions
 * name the modes through modeNames and answer failure with false and a problem.
 */
#include "ArctangentReference.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
    constexpr const char* header =
        "# The atanf of Debian 12's C library (glibc 2.36) on x86-64 for every one of the 2^32 floats:\n"
        "# what velorina-arctangent-proof checks the lanes' arctangent against where atanf is another\n"
        "# function (arm64). One line per floating-point mode (denormals kept, or flushed to zero) and\n"
        "# block of 2^24 floats in the order of their bits: the sum modulo 2^64, over the block, of\n"
        "# splitmix64's output for the state (float << 32 | its arctangent), both as bits. Written by\n"
        "# `velorina-arctangent-proof --write-reference FILE` on x86-64 Debian 12, whose proof checks its\n"
        "# own atanf against it.\n";

    // Indexed by the value of Mode, so the order must stay that of the enum: kept is 0, flushed is
    // 1.
    constexpr const char* modeNames[ArctangentReference::numModes] { "kept", "flushed" };
}

bool ArctangentReference::read (const std::string& path, Hashes& hashes, std::string& problem)
{
    std::ifstream file (path);

    if (! file)
    {
        problem = "cannot read the reference " + path;
        return false;
    }

    std::array<std::array<bool, numBlocks>, numModes> seen {};
    std::string line;
    size_t lineNumber = 0;

    while (std::getline (file, line))
    {
        ++lineNumber;

        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string modeName, rest;
        size_t block = 0;
        std::uint64_t hash = 0;
        // std::hex stays in force for both numbers: block "0a" is 10.
        fields >> modeName >> std::hex >> block >> hash;
        size_t mode = 0;

        while (mode < numModes && modeName != modeNames[mode])
            ++mode;

        // Reading rest succeeds only when something follows the hash. The range checks of mode and
        // block must come before seen is indexed with them.
        if (fields.fail() || (fields >> rest) || mode == numModes || block >= numBlocks || seen[mode][block])
        {
            problem = path + ":" + std::to_string (lineNumber) + ": not a mode, a new block and its hash: " + line;
            return false;
        }

        seen[mode][block] = true;
        hashes[mode][block] = hash;
    }

    for (size_t mode = 0; mode < numModes; ++mode)
        for (size_t block = 0; block < numBlocks; ++block)
            if (! seen[mode][block])
            {
                problem = path + " lacks block " + std::to_string (block) + " of mode " + modeNames[mode];
                return false;
            }

    return true;
}

bool ArctangentReference::write (const std::string& path, const Hashes& hashes, std::string& problem)
{
    std::ofstream file (path);
    file << header;

    for (size_t mode = 0; mode < numModes; ++mode)
        for (size_t block = 0; block < numBlocks; ++block)
        {
            char line[64];
            // At most 7 + 1 + 2 + 1 + 16 + 1 = 28 characters and the NUL, so 64 suffice.
            std::snprintf (line, sizeof (line), "%s %02zx %016" PRIx64 "\n", modeNames[mode], block, hashes[mode][block]);
            file << line;
        }

    // Flushing brings out write errors still hidden by the buffer; a file that never opened fails
    // here too.
    if (! file.flush())
    {
        problem = "cannot write the reference " + path;
        return false;
    }

    return true;
}
