#pragma once

#include <cstdint>
#include <ostream>

// One call an LV2 UI makes to its host: a value written to a port through the write function, or
// a knob grabbed or released through the touch feature. For the tests that note what the editor
// tells its host.
struct UiHostCall
{
    enum Kind
    {
        portWrite,
        grab,
        release
    } kind;

    std::uint32_t port;
    float value;

    bool operator== (const UiHostCall& other) const { return kind == other.kind && port == other.port && value == other.value; }
};

inline std::ostream& operator<< (std::ostream& out, const UiHostCall& call)
{
    const char* kinds[] { "write", "grab", "release" };
    return out << kinds[call.kind] << " port " << call.port << " " << call.value;
}
