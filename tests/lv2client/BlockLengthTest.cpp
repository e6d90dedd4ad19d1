/*
 * Checks how a host's announced block length is read from an LV2 options array. Each case is a
 * small table of options that the test turns into the array a host would pass, with keys and types
 * mapped to URIDs by a map of its own. The same map goes to the code under test as the host's
 * feature, so both sides agree on the numbers. A second test leaves out the options or the map.
 */
#include "BlockLength.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // URIDs as a host hands them out.
    struct UridMap
    {
        std::map<std::string, LV2_URID> ids;
        // The handle is this object's address, so a copy would still map through the original. The
        // size is read before the insertion: the first URI gets 1, the next 2, and 0 stays free
        // for the end of an options array. A known URI keeps its number, as emplace then changes
        // nothing.
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri) {
                                  auto& known = static_cast<UridMap*> (handle)->ids;
                                  return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
                              } };

        LV2_URID operator() (const char* uri) { return feature.map (feature.handle, uri); }
    };

    struct Option
    {
        const char* key;
        const char* type;
        // Given apart from the type, so that a case can make the two disagree.
        std::uint32_t size;
        std::int64_t value;
    };
}

// Hosts announce block lengths in their own ways; Audacity gives 64-bit atoms, others 32-bit ones.
TEST (BlockLength, IsReadFromAnIntOrALongAtomMaximumOrNominal)
{
    struct Case
    {
        const char* name;
        std::vector<Option> options;
        std::optional<std::int64_t> expected;
    };
    // In "maximum before nominal" the nominal length comes first, so taking the first length found
    // would give 256 instead of 1024.
    const Case cases[] {
        { "Int maximum", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 512 } }, 512 },
        { "Long maximum", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, 8, 4096 } }, 4096 },
        { "nominal only", { { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 4, 256 } }, 256 },
        { "maximum before nominal", { { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Long, 8, 256 }, { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, 8, 1024 } }, 1024 },
        { "minimum alone is no announcement", { { LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Long, 8, 64 } }, std::nullopt },
        { "an Int of 8 bytes", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 8, 512 } }, std::nullopt },
        { "a float", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Float, 4, 512 } }, std::nullopt },
        { "nothing", {}, std::nullopt },
        { "a length of 0", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 0 } }, std::nullopt },
        { "a negative length", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, 8, -5 } }, std::nullopt },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UridMap urids;
        // Sized once up front, since the options point into it and growth would leave them
        // dangling.
        std::vector<std::int64_t> storage (c.options.size());
        std::vector<LV2_Options_Option> options;

        for (size_t i = 0; i < c.options.size(); ++i)
        {
            auto& option = c.options[i];
            storage[i] = option.value;

            // A 4-byte value is the first four bytes of its storage, as on a little-endian host.
            if (option.size == 4)
            {
                const auto small = static_cast<std::int32_t> (option.value);
                std::memcpy (&storage[i], &small, sizeof (small));
            }

            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (option.key), option.size, urids (option.type), &storage[i] });
        }

        // The array carries no count: an entry with key 0 and no value ends it, and is all that
        // "nothing" passes.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        EXPECT_EQ (BlockLength::announced (options.data(), Urids (&urids.feature)), c.expected);
    }
}

TEST (BlockLength, NeedsOptionsAndAUridMap)
{
    UridMap urids;
    const std::int32_t length = 512;
    const LV2_Options_Option options[] { { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__maxBlockLength), 4, urids (LV2_ATOM__Int), &length },
                                         { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

    // With both given the length is found, so the empty results below come from the missing
    // argument alone.
    EXPECT_EQ (BlockLength::announced (options, Urids (&urids.feature)), 512);
    EXPECT_EQ (BlockLength::announced (options, Urids (nullptr)), std::nullopt);
    EXPECT_EQ (BlockLength::announced (nullptr, Urids (&urids.feature)), std::nullopt);
}
