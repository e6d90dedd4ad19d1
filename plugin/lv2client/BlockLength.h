#pragma once

#include "Urids.h"

#include <lv2/options/options.h>

#include <cstdint>
#include <optional>

// The block length a host announces through the options feature, each host in its own way: the
// maximum or only the nominal length, as a 32-bit atom:Int or a 64-bit atom:Long. A value of
// another type, size or sign is no announcement.
namespace BlockLength
{
    // bufsz:maxBlockLength when given, else bufsz:nominalBlockLength; nullopt when neither (or no
    // options, or no URID map to read them with).
    std::optional<std::int64_t> announced (const LV2_Options_Option* options, const Urids& urids);
}
