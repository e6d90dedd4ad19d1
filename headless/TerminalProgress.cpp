#include "TerminalProgress.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
    constexpr int barWidth = 40;

    volatile std::sig_atomic_t stopRequested = 0;

    void requestStop (int) { stopRequested = 1; }
}

TerminalProgress::TerminalProgress()
    : enabled (isatty (fileno (stderr)) != 0)
{
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
}

TerminalProgress::~TerminalProgress()
{
    finish();
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);
}

void TerminalProgress::finish()
{
    if (enabled && shownPercent >= 0)
        std::fputs ("\n", stderr);

    shownPercent = -1;
}

bool TerminalProgress::update (double fractionDone)
{
    const auto percent = juce::jlimit (0, 100, (int) (fractionDone * 100.0));

    if (enabled && percent != shownPercent)
    {
        const auto filled = percent * barWidth / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%",
                      juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (".", barWidth - filled).toRawUTF8(),
                      percent);
        std::fflush (stderr);
        shownPercent = percent;
    }

    return stopRequested == 0;
}
