/*
 * Builds a fresh parameter layout on each call and hands it over by value. The oversampling choice
 * and the auto gain switch are constructed directly, while the five continuous controls go through
 * one helper that fixes their version hint and attaches a text function. That function runs later,
 * whenever a value is shown, and formats the plain value, not the normalised one. The ranges set
 * here also decide which stored values a state restore accepts.
 */
#include "ParameterLayout.h"
#include "OversamplingChoices.h"
#include "ParameterIDs.h"

namespace
{
    // Version hint of the six control parameters; the oversampling choice keeps its own.
    constexpr int controlVersionHint = 1;
    // JUCE sorts an Audio Unit's parameters by this hint first, so changing it can reorder them
    // there.
    constexpr int oversamplingVersionHint = 8;

    // The oversampling choice moves from the first choice's value to the last's in steps finer
    // than the choices, as release 1.0.4's did: automation may land between two of them.
    constexpr float oversamplingStep = 0.01f;

    // A limit of zero or less means no limit. The cut falls at the end, so the unit goes first:
    // "-12.0 dB" limited to 5 becomes "-12.0".
    juce::String withLength (const juce::String& text, int maximumLength)
    {
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    juce::AudioParameterFloatAttributes textWithDecimalsAndUnit (int decimals, const juce::String& unit)
    {
        // Captured by copy, because the parameter keeps the function after this call has returned.
        return juce::AudioParameterFloatAttributes().withStringFromValueFunction ([decimals, unit] (float value, int maximumLength) {
            // Adding 0 turns a negative zero into "0.0" rather than "-0.0".
            auto text = juce::String (value + 0.0f, decimals);
            return withLength (unit.isEmpty() ? text : text + " " + unit, maximumLength);
        });
    }

    std::unique_ptr<juce::AudioParameterFloat> makeControl (const char* id, const char* name,
                                                            float start, float end, float step, float defaultValue,
                                                            juce::AudioParameterFloatAttributes attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, controlVersionHint }, name,
                                                            juce::NormalisableRange<float> (start, end, step),
                                                            defaultValue, std::move (attributes));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    using OversamplingChoices::choices;
    // A value such as 2.5 is legal here, and OversamplingChoices::indexInEffect then treats it as
    // Off.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::oversampling, oversamplingVersionHint },
                                                             "oversamplingrate",
                                                             juce::NormalisableRange<float> (choices.front().parameterValue,
                                                                                             choices.back().parameterValue,
                                                                                             oversamplingStep),
                                                             OversamplingChoices::off.parameterValue));

    // Narrowing a range makes ParameterState::restore skip stored values outside it: with Input
    // ending at 10, a saved 12 would be ignored.
    layout.add (makeControl (ParameterIDs::input, "Input", -12.0f, 12.0f, 0.1f, 0.0f, textWithDecimalsAndUnit (1, "dB")),
                makeControl (ParameterIDs::saturation, "Saturation", 1.0f, 10.0f, 0.1f, 1.0f, textWithDecimalsAndUnit (1, {})),
                makeControl (ParameterIDs::intensity, "Intensity", 0.0f, 100.0f, 1.0f, 0.0f, textWithDecimalsAndUnit (0, "%")),
                makeControl (ParameterIDs::output, "Output", -12.0f, 12.0f, 0.1f, 0.0f, textWithDecimalsAndUnit (1, "dB")),
                makeControl (ParameterIDs::color, "Color", 0.1f, 10.0f, 0.1f, 1.0f, textWithDecimalsAndUnit (1, {})));

    // Its plain value is 0 or 1, so a state stores it as a number like the others.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::gainCompensation, controlVersionHint },
                                                            "Auto Gain", false));

    return layout;
}
