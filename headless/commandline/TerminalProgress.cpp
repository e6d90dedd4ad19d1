/*
 * Draws progress on one terminal line, either as a percentage bar or as seconds rendered. Both
 * update methods compare with what was last shown and then pass their text to draw, which
 * remembers it. That remembered line tells finish whether there is a line to end, so calling it
 * again, as the destructor does, is harmless.
 */
#include "TerminalProgress.h"
#include "Console.h"

namespace
{
    constexpr int barWidth = 40;

    // A terminal line redrawn more often than this only flickers.
    constexpr juce::uint32 shortestRedrawIntervalMs = 50;
}

TerminalProgress::TerminalProgress()
    : enabled (Console::canShowProgress())
{
}

TerminalProgress::~TerminalProgress()
{
    finish();
}

void TerminalProgress::finish()
{
    if (enabled && shownLine.isNotEmpty())
        Console::endProgress();

    shownLine.clear();
}

void TerminalProgress::update (double fractionDone, const juce::String& detail)
{
    if (! enabled)
        return;

    const auto percent = juce::jlimit (0, 100, (int) (fractionDone * 100.0));

    if (percent == shownValue && detail == shownDetail)
        return;

    shownValue = percent;
    shownDetail = detail;

    // At 33 percent, 33 * 40 / 100 gives 13 filled cells and 27 dots.
    const auto filled = percent * barWidth / 100;
    draw ("[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled) + "] "
          + juce::String (percent).paddedLeft (' ', 3) + "%" + (detail.isEmpty() ? juce::String() : "  " + detail));
}

void TerminalProgress::updateSeconds (double secondsDone)
{
    if (! enabled)
        return;

    // A stream's seconds may pass faster than a terminal should redraw.
    const auto tenths = (juce::int64) (secondsDone * 10.0);
    const auto now = juce::Time::getMillisecondCounter();

    // A skipped redraw leaves shownValue alone, so a later call still sees the change. The first
    // line is drawn without waiting.
    if (tenths == shownValue || (shownLine.isNotEmpty() && now - lastDrawMs < shortestRedrawIntervalMs))
        return;

    shownValue = tenths;
    lastDrawMs = now;
    draw (juce::String ((double) tenths / 10.0, 1) + " s rendered");
}

void TerminalProgress::draw (const juce::String& line)
{
    Console::showProgress (line);
    shownLine = line;
}
