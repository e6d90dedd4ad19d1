/*
 * Shows one line of progress through Console: both update methods build a text and hand it to
 * draw, which passes it on when it differs from the line last shown.
 */
#include "TerminalProgress.h"
#include "Console.h"

namespace
{
    constexpr int barWidth = 40;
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

    // Forgetting the line lets a second call, such as the destructor's after an explicit finish,
    // do nothing.
    shownLine.clear();
}

void TerminalProgress::update (double fractionDone, const juce::String& detail)
{
    // 0.256 gives 25 percent and 25 * 40 / 100 = 10 filled places; both steps round down, so 99
    // percent still shows one dot.
    const auto percent = juce::jlimit (0, 100, (int) (fractionDone * 100.0));
    const auto filled = percent * barWidth / 100;

    draw ("[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled) + "] "
          + juce::String (percent).paddedLeft (' ', 3) + "%" + (detail.isEmpty() ? juce::String() : "  " + detail));
}

void TerminalProgress::updateSeconds (double secondsDone)
{
    draw (juce::String (secondsDone, 1) + " s rendered");
}

void TerminalProgress::draw (const juce::String& line)
{
    if (enabled && line != shownLine)
    {
        Console::showProgress (line);
        shownLine = line;
    }
}
