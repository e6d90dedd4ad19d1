/*
 * Looks through the host's options, an array ended by a key of 0, first for the maximum block
 * length and then for the nominal one. An entry that cannot be used does not end the search: a
 * later entry with the same key may still count, and an unusable maximum falls back to the nominal
 * length.
 */
#include "BlockLength.h"

#include <cstring>

namespace BlockLength
{
    namespace
    {
        std::optional<std::int64_t> positiveInteger (const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType)
        {
            std::int64_t value = 0;

            if (option.type == intType && option.size == sizeof (std::int32_t))
            {
                std::int32_t small = 0;
                // The value is an untyped pointer, so its bytes are copied instead of assuming an
                // alignment. The size was checked just before, so the copy stays within the value.
                std::memcpy (&small, option.value, sizeof (small));
                value = small;
            }
            else if (option.type == longType && option.size == sizeof (std::int64_t))
            {
                std::memcpy (&value, option.value, sizeof (value));
            }

            if (value <= 0)
                return std::nullopt;

            return value;
        }

        std::optional<std::int64_t> find (const LV2_Options_Option* options, LV2_URID key, LV2_URID intType, LV2_URID longType)
        {
            for (auto* option = options; option->key != 0; ++option)
                if (option->key == key && option->context == LV2_OPTIONS_INSTANCE && option->value != nullptr)
                    if (auto value = positiveInteger (*option, intType, longType))
                        return value;

            return std::nullopt;
        }
    }

    std::optional<std::int64_t> announced (const LV2_Options_Option* options, const Urids& urids)
    {
        if (options == nullptr || ! urids.isMapped())
            return std::nullopt;

        if (auto maximum = find (options, urids.maxBlockLength, urids.atomInt, urids.atomLong))
            return maximum;

        return find (options, urids.nominalBlockLength, urids.atomInt, urids.atomLong);
    }
}
