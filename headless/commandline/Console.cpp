/*
 * Writes whole lines to standard output or standard error and keeps them apart from the progress
 * line that is redrawn on the terminal. One lock covers both streams and progressLineShown, so a
 * message from another thread can't land inside a line; where reports go is an atomic, read
 * without that lock.
 */
#include "Console.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace Console
{
    namespace
    {
        std::mutex outputLock;
        std::atomic<Reports> reports { Reports::toStandardOutput };
        bool progressLineShown = false;   // guarded by outputLock

        // Call with outputLock held; it must not take the lock itself, since writeLine() already
        // has it.
        void clearProgressLine()
        {
            if (progressLineShown)
                std::fputs ("\r\033[K", stderr);

            progressLineShown = false;
        }

        void writeLine (std::FILE* stream, const juce::String& text)
        {
            const std::lock_guard<std::mutex> lock (outputLock);
            // Sends buffered standard output first, so that lines of both streams appear in the
            // order they were written.
            std::fflush (stdout);
            clearProgressLine();
            std::fputs ((text + "\n").toRawUTF8(), stream);
            std::fflush (stream);
        }
    }

    void setReports (Reports where) { reports.store (where); }

    void report (const juce::String& line)
    {
        switch (reports.load())
        {
            case Reports::toStandardOutput: writeLine (stdout, line); break;
            case Reports::toStandardError: writeLine (stderr, line); break;
            case Reports::none: break;
        }
    }

    void warning (const juce::String& message) { writeLine (stderr, "warning: " + message); }
    void error (const juce::String& message) { writeLine (stderr, "error: " + message); }

    void printJson (const juce::var& document)
    {
        writeLine (stdout, juce::JSON::toString (document));
    }

    bool canShowProgress()
    {
        return reports.load() != Reports::none && isatty (fileno (stderr)) != 0;
    }

    void showProgress (const juce::String& line)
    {
        const std::lock_guard<std::mutex> lock (outputLock);
        // The erase after the text removes what a longer previous line left behind.
        std::fputs (("\r" + line + "\033[K").toRawUTF8(), stderr);
        std::fflush (stderr);
        progressLineShown = true;
    }

    void endProgress()
    {
        const std::lock_guard<std::mutex> lock (outputLock);

        if (progressLineShown)
            std::fputs ("\n", stderr);

        progressLineShown = false;
    }
}
