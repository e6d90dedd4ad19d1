#pragma once

#include <cstdlib>

// The call-cost programs' numbers on the command line.
namespace CallCostArguments
{
    // Whether the text is a whole number from lowest to highest, which is then in number.
    inline bool readNumber (const char* text, long lowest, long highest, long& number)
    {
        char* end = nullptr;
        number = std::strtol (text, &end, 10);
        return end != text && *end == '\0' && number >= lowest && number <= highest;
    }
}
