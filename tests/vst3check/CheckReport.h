#pragma once

#include <sstream>
#include <string>

namespace vst3check
{
    // Prints one line per check and counts the failures; the exit code follows from them.
    class CheckReport
    {
    public:
        // The round and area that prefix every following line.
        void setContext (const std::string& newContext) { context = newContext; }

        bool check (bool passed, const std::string& what, const std::string& detail = {});
        void skip (const std::string& what, const std::string& reason);
        void note (const std::string& text);

        int getNumChecks() const noexcept { return numChecks; }
        int getNumFailures() const noexcept { return numFailures; }

    private:
        void print (const char* verdict, const std::string& what, const std::string& detail);

        std::string context;
        int numChecks = 0, numFailures = 0;
    };

    // Joins values into the detail text of a check line.
    template <class... Values>
    std::string describe (const Values&... values)
    {
        std::ostringstream text;
        text.precision (9);
        (text << ... << values);
        return text.str();
    }
}
