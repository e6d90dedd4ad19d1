#pragma once

#include <lv2/urid/urid.h>

// The URIDs of the LV2 vocabulary the client reads and writes, mapped once through the host's map
// when an instance or a UI is made. Without a map every URID is 0, which no host hands out, so
// nothing a host sends matches one.
struct Urids
{
    explicit Urids (const LV2_URID_Map* hostMap);

    // Whether the host gave a map; without one an instance has no state and silent event ports.
    bool isMapped() const noexcept { return map != nullptr; }

    // A URI of the client's own (a property's, a state key's); 0 without a map.
    LV2_URID mapUri (const char* uri) const;

    const LV2_URID_Map* map;

    LV2_URID atomBlank, atomBool, atomDouble, atomFloat, atomInt, atomLong, atomObject, atomSequence, atomString, atomUrid;
    LV2_URID patchGet, patchSet, patchProperty, patchValue;
    LV2_URID maxBlockLength, nominalBlockLength;
    LV2_URID uiScaleFactor;
};
