/*
 * Keeps a byte vector and a single cursor that reads and writes share, so data just written can be
 * read only after seeking back. Reads stop at the end, writes overwrite and grow the data, and
 * seeking past the end is allowed.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace vst3check
{
    using namespace Steinberg;

    tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
    {
        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;

        // A cursor past the end has to count as nothing available, or the unsigned subtraction
        // would wrap. With 10 bytes and the cursor at 8, a request for 5 yields 2 and still
        // kResultOk.
        const auto available = cursor < data.size() ? data.size() - cursor : 0;
        const auto count = std::min (available, static_cast<size_t> (numBytes));
        std::memcpy (buffer, data.data() + cursor, count);
        cursor += count;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);

        return kResultOk;
    }

    tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
    {
        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;

        const auto count = static_cast<size_t> (numBytes);
        // Four bytes written at cursor 8 grow a size of 10 to 12. A gap left by a seek past the
        // end is filled with zeros.
        data.resize (std::max (data.size(), cursor + count));
        std::memcpy (data.data() + cursor, buffer, count);
        cursor += count;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API MemoryStream::seek (int64 position, int32 mode, int64* result)
    {
        // An unknown mode becomes -1, which the next check rejects.
        const auto origin = mode == kIBSeekSet ? int64 { 0 }
            : mode == kIBSeekCur               ? static_cast<int64> (cursor)
            : mode == kIBSeekEnd               ? static_cast<int64> (data.size())
                                               : int64 { -1 };

        if (origin < 0 || origin + position < 0)
            return kInvalidArgument;

        cursor = static_cast<size_t> (origin + position);

        if (result != nullptr)
            *result = static_cast<int64> (cursor);

        return kResultOk;
    }

    tresult PLUGIN_API MemoryStream::tell (int64* position)
    {
        if (position == nullptr)
            return kInvalidArgument;

        *position = static_cast<int64> (cursor);
        return kResultOk;
    }

    tresult PLUGIN_API MemoryStream::getStreamSize (int64& size)
    {
        size = static_cast<int64> (data.size());
        return kResultOk;
    }

    tresult PLUGIN_API MemoryStream::setStreamSize (int64 size)
    {
        if (size < 0)
            return kInvalidArgument;

        data.resize (static_cast<size_t> (size));
        return kResultOk;
    }
}
