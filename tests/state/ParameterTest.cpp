/*
 * Checks the processor's parameters from the outside in: first the tree with its ranges, names and
 * texts, then the way a parameter's value reaches the member that the audio code reads. The
 * expected table is the reference for the tree, while helpers from the test support read the
 * processor's inner members. Each test builds its own processor, so no test depends on what
 * another one set.
 */
#include "support/ExpectedParameters.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

// The size is compared first, so a parameter missing from the expected table fails the test as
// well as one missing from the tree.
TEST (Parameters, TreeHoldsTheSevenParametersWithTheirRangesDefaultsAndNames)
{
    VelorinaAudioProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), (int) expectedParameters.size());

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto* parameter = processor.parameters.getParameter (expected.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), expected.versionHint);
        EXPECT_TRUE (parameter->isAutomatable());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        EXPECT_FLOAT_EQ (range.interval, expected.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The default is kept normalised between 0 and 1, so it is converted back before it is
        // compared with the expected value in real units.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (parameterValue (processor, expected.id), expected.defaultValue);
    }

    // The range alone would not tell a switch from a float parameter that runs from 0 to 1, so the
    // type is checked too.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.parameters.getParameter (ParameterIDs::gainCompensation)), nullptr);
    // IDs are matched exactly: a capital letter is enough to find nothing.
    EXPECT_EQ (processor.parameters.getParameter ("Input"), nullptr);
}

TEST (Parameters, ValueTextsCarryTheirUnits)
{
    struct Row
    {
        const char* id;
        float value;
        const char* text;
    };
    // The number of decimals is part of what is checked: one for the levels, saturation and color,
    // none for intensity, two for oversampling, which like saturation and color carries no unit.
    const Row table[] {
        { ParameterIDs::input, -3.5f, "-3.5 dB" },
        { ParameterIDs::output, 12.0f, "12.0 dB" },
        { ParameterIDs::output, 0.0f, "0.0 dB" },
        { ParameterIDs::intensity, 50.0f, "50 %" },
        { ParameterIDs::saturation, 5.0f, "5.0" },
        { ParameterIDs::color, 0.1f, "0.1" },
        { ParameterIDs::oversampling, 1.0f, "1.00" },
        { ParameterIDs::oversampling, 4.0f, "4.00" },
    };

    VelorinaAudioProcessor processor;

    for (const auto& row : table)
    {
        auto* parameter = processor.parameters.getParameter (row.id);
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (row.value), 0), row.text) << row.id;
        // The way back: a text typed in by the user, unit included, must give the value it stands
        // for.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (row.text)), row.value) << row.id;
    }
}

TEST (Parameters, ConstructionLeavesTheMembersEqualToTheParameters)
{
    VelorinaAudioProcessor processor;
    // The current controls and those of the last block are separate sets, and both have to start
    // at the parameters' defaults.
    EXPECT_EQ (controlsOf (processor).saturationAmount.load(), 1.0);
    EXPECT_EQ (lastBlockControlsOf (processor).saturationAmount.load(), 1.0);
    EXPECT_EQ (controlsOf (processor).intensityPercent.load(), 0.0f);
    EXPECT_EQ (lastBlockControlsOf (processor).intensityPercent.load(), 0.0f);
    EXPECT_EQ (controlsOf (processor).outputDb.load(), 0.0f);
    EXPECT_EQ (lastBlockControlsOf (processor).outputDb.load(), 0.0f);
    EXPECT_EQ (inputDbOf (processor), 0.0f);
    EXPECT_EQ (colorAmountOf (processor), 1.0f);
    EXPECT_FALSE (gainCompensationOnOf (processor));

    // The rest of the start state is untouched.
    EXPECT_FALSE (oversamplerInPath (processor));
    EXPECT_EQ (processor.getOversamplingChoice(), 1.0f);
    EXPECT_EQ (lastBlockControlsOf (processor).oversamplingChoice.load(), 1.0f);
    EXPECT_EQ (switchTick (processor), 0);
    // A new processor has the switch sequence pending at tick 0, although the choice is 1 and the
    // oversampler is not in the path.
    EXPECT_TRUE (switchPending (processor));
    // The type of the tree is also the root tag of a saved state. A state with another root is
    // refused, so a new name here would shut out the states already saved.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "Foo");
}

TEST (Parameters, EveryChangeReachesItsMember)
{
    VelorinaAudioProcessor processor;
    setParameter (processor, ParameterIDs::saturation, 7.3f);
    setParameter (processor, ParameterIDs::intensity, 42.0f);
    setParameter (processor, ParameterIDs::output, -4.5f);
    setParameter (processor, ParameterIDs::input, 2.2f);
    setParameter (processor, ParameterIDs::color, 6.6f);
    setParameter (processor, ParameterIDs::gainCompensation, 1.0f);

    // The member is a double and the parameter a float. 7.3f is not exactly 7.3, so the exact
    // comparison is made with the widened parameter value and the one with 7.3 needs a tolerance.
    EXPECT_EQ (controlsOf (processor).saturationAmount.load(), static_cast<double> (parameterValue (processor, ParameterIDs::saturation)));
    EXPECT_NEAR (controlsOf (processor).saturationAmount.load(), 7.3, 1.0e-5);
    EXPECT_FLOAT_EQ (controlsOf (processor).intensityPercent.load(), 42.0f);
    EXPECT_FLOAT_EQ (controlsOf (processor).outputDb.load(), -4.5f);
    EXPECT_FLOAT_EQ (inputDbOf (processor), 2.2f);
    EXPECT_FLOAT_EQ (colorAmountOf (processor), 6.6f);
    EXPECT_TRUE (gainCompensationOnOf (processor));

    // Switched off again, as a listener that could only switch it on would pass the check above.
    setParameter (processor, ParameterIDs::gainCompensation, 0.0f);
    EXPECT_FALSE (gainCompensationOnOf (processor));
}

// Calls the listener directly with IDs that come close to real ones. None of them may change a
// member, so the values are still those of a new processor.
TEST (Parameters, TheListenerComparesIdsExactly)
{
    VelorinaAudioProcessor processor;
    processor.parameterChanged ("Saturation", 9.0f);
    processor.parameterChanged ("gaincompensate_id", 1.0f);
    processor.parameterChanged ("oversamplingrate", 4.0f);
    processor.parameterChanged ({}, 4.0f);
    EXPECT_EQ (controlsOf (processor).saturationAmount.load(), 1.0);
    EXPECT_FALSE (gainCompensationOnOf (processor));
    EXPECT_EQ (processor.getOversamplingChoice(), 1.0f);

    // NaN is not 0, so it switches the compensation on.
    processor.parameterChanged (ParameterIDs::gainCompensation, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (gainCompensationOnOf (processor));
}

TEST (Parameters, AnOversamplingChangeRestartsTheSwitchSequence)
{
    struct Row
    {
        float value;
        bool on;
    };
    // Each row starts from the choice of the row before. Of these values only 1 takes the
    // oversampler out of the path; 1.01 already puts it in, and 2.5 is kept as it is, not rounded
    // to a whole choice.
    const Row table[] { { 3.0f, true }, { 1.0f, false }, { 2.5f, true }, { 4.0f, true }, { 1.01f, true } };

    VelorinaAudioProcessor processor;
    prepareWithChoice (processor, 48000.0, 512, 1.0f);

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.value);
        // Lets the sequence move on between the changes, so that the tick of 0 expected below
        // speaks for a restart.
        tick (processor, 7);
        setParameter (processor, ParameterIDs::oversampling, row.value);
        EXPECT_EQ (oversamplerInPath (processor), row.on);
        EXPECT_FLOAT_EQ (processor.getOversamplingChoice(), row.value);
        EXPECT_EQ (switchTick (processor), 0);
        EXPECT_TRUE (switchPending (processor));
    }
}
