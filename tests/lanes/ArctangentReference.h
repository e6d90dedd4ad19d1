#pragma once

#include <array>
#include <cstdint>
#include <string>

// What velorina-arctangent-proof compares the lanes' arctangent with on a machine whose atanf is not
// x86-64's (arm64): x86-64's results, as hashes of blocks of floats kept in a small text file, which
// x86-64's proof writes and checks its own atanf against.
namespace ArctangentReference
{
    constexpr std::uint64_t numFloats = std::uint64_t { 1 } << 32;
    constexpr std::uint32_t floatsPerBlock = 1u << 24;
    constexpr size_t numBlocks = static_cast<size_t> (numFloats / floatsPerBlock);

    // The floating-point modes the chain runs in.
    enum class Mode
    {
        kept,
        flushed
    };

    constexpr size_t numModes = 2;

    // Per block, in the order of the floats' bits: the sum modulo 2^64 of hashOf over its floats.
    using BlockHashes = std::array<std::uint64_t, numBlocks>;
    using Hashes = std::array<BlockHashes, numModes>;

    // splitmix64's output for the state (float << 32 | its arctangent), both as bits: one result
    // that differs changes its block's sum.
    inline std::uint64_t hashOf (std::uint32_t input, std::uint32_t result) noexcept
    {
        auto z = ((std::uint64_t { input } << 32) | result) + 0x9e3779b97f4a7c15u;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    // Reads the file written by write; false with the problem when it is missing, malformed or lacks
    // a block.
    bool read (const std::string& path, Hashes& hashes, std::string& problem);

    bool write (const std::string& path, const Hashes& hashes, std::string& problem);
}
