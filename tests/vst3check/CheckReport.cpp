/*
 * Writes one line per verdict to standard output and keeps the counts, which only check changes,
 * so skips and notes never count as failures.
 */
#include "CheckReport.h"

#include <iostream>

namespace vst3check
{
    bool CheckReport::check (bool passed, const std::string& what, const std::string& detail)
    {
        ++numChecks;

        if (! passed)
            ++numFailures;

        print (passed ? "PASS" : "FAIL", what, detail);
        // Handed back so that a caller can stop when its next steps depend on this check.
        return passed;
    }

    void CheckReport::skip (const std::string& what, const std::string& reason)
    {
        print ("SKIP", what, reason);
    }

    void CheckReport::note (const std::string& text)
    {
        print ("INFO", text, {});
    }

    void CheckReport::print (const char* verdict, const std::string& what, const std::string& detail)
    {
        std::cout << verdict << "  " << context << (context.empty() ? "" : ": ") << what;

        if (! detail.empty())
            std::cout << " (" << detail << ")";

        // Flushes each line, so the finished ones are not lost if the process crashes later.
        std::cout << std::endl;
    }
}
