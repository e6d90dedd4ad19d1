/*
 * Declares an in-memory stream that a plug-in uses through the SDK's stream interfaces, while the
 * host side reads the collected bytes directly.
 */
#pragma once

#include "ComObject.h"

#include <pluginterfaces/base/ibstream.h>

#include <vector>

namespace vst3check
{
    // A growable byte stream in memory, the way a host hands state to a plug-in and takes it back.
    class MemoryStream : public ComObject<Steinberg::IBStream, Steinberg::ISizeableStream>
    {
    public:
        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
        Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 position, Steinberg::int32 mode, Steinberg::int64* result) override;
        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override;
        Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
        Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

        // Gives the whole buffer whatever the cursor's position; it is a live reference, so later
        // writes show through it.
        const std::vector<char>& getData() const noexcept { return data; }

    private:
        std::vector<char> data;
        // May lie beyond the data after a seek or a shrinking setStreamSize.
        size_t cursor = 0;
    };
}
