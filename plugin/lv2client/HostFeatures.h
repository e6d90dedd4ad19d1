#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

// The data of the host's feature with the URI, or nullptr when the host offers no such feature.
template <typename Data>
Data findHostFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<Data> ((*feature)->data);

    return nullptr;
}
