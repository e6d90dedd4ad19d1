/*
 * Checks that saving and restoring the processor's state brings back the parameters and the
 * members behind them, and that damaged or foreign data changes nothing it should not. Most tests
 * follow one path: set every control to a non-default value, restore a block, then compare the
 * parameters with the values expected and the members with the parameters. The blocks come from a
 * real processor, from XML text packed by JUCE, or from raw bytes behind a hand-made header where
 * the text must not be parsed on the way in.
 */
#include "support/ExpectedParameters.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
    juce::MemoryBlock stateOf (VelorinaAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Wraps the text as the framework does. The text has to be well-formed, since the parsed
    // result is used without a null check; malformed text goes through stateBlock.
    juce::MemoryBlock xmlState (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    // A state as the framework stores it: a tag, the text's length and the text, given here as bytes.
    juce::MemoryBlock stateBlock (const void* text, size_t numBytes)
    {
        juce::MemoryBlock block;
        // Tag and length are stored in little-endian order, which swapIfBigEndian yields on any
        // machine. The length counts the text alone: 10 bytes of text make a block of 18 bytes
        // with the length 10.
        const auto header = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) numBytes);
        block.append (&header, 4);
        block.append (&length, 4);
        block.append (text, numBytes);
        return block;
    }

    void restore (VelorinaAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Non-default values for every control, so a value that is not applied shows.
    void setNonDefaults (VelorinaAudioProcessor& processor)
    {
        // Tests below repeat these numbers as the values that must survive a restore, such as 4.2
        // for saturation and 61 for intensity; change them together.
        setParameter (processor, ParameterIDs::input, -3.5f);
        setParameter (processor, ParameterIDs::saturation, 4.2f);
        setParameter (processor, ParameterIDs::intensity, 61.0f);
        setParameter (processor, ParameterIDs::output, 2.0f);
        setParameter (processor, ParameterIDs::color, 2.5f);
        setParameter (processor, ParameterIDs::gainCompensation, 1.0f);
        setParameter (processor, ParameterIDs::oversampling, 3.0f);
    }

    // Compares exactly, as a member is a copy of its parameter. The oversampling choice is not
    // covered here; tests that care about it check it themselves.
    void expectMembersMatchParameters (VelorinaAudioProcessor& processor)
    {
        EXPECT_EQ (inputDbOf (processor), parameterValue (processor, ParameterIDs::input));
        EXPECT_EQ (controlsOf (processor).saturationAmount.load(), static_cast<double> (parameterValue (processor, ParameterIDs::saturation)));
        EXPECT_EQ (controlsOf (processor).intensityPercent.load(), parameterValue (processor, ParameterIDs::intensity));
        EXPECT_EQ (controlsOf (processor).outputDb.load(), parameterValue (processor, ParameterIDs::output));
        EXPECT_EQ (colorAmountOf (processor), parameterValue (processor, ParameterIDs::color));
        EXPECT_EQ (gainCompensationOnOf (processor), parameterValue (processor, ParameterIDs::gainCompensation) != 0.0f);
    }
}

TEST (State, StoresTheFooTreeWithOneParamChildPerParameter)
{
    VelorinaAudioProcessor processor;
    setNonDefaults (processor);
    const auto block = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Foo");
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "2");
    // The version is the only attribute of the root, so an added one shows up here.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getNumChildElements(), (int) expectedParameters.size());

    for (auto& expected : expectedParameters)
    {
        // Children are found by their ID, so their order in the document is free.
        auto* child = xml->getChildByAttribute ("id", expected.id);
        ASSERT_NE (child, nullptr) << expected.id;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_FLOAT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), parameterValue (processor, expected.id)) << expected.id;
    }
}

TEST (State, RoundTripBringsBackEveryParameterAndMember)
{
    VelorinaAudioProcessor original;
    setNonDefaults (original);
    const auto block = stateOf (original);

    VelorinaAudioProcessor restored;
    // Prepared with the choice 1, so that the stored 3 is a real change and has to start the
    // switch.
    prepareWithChoice (restored, 48000.0, 512, 1.0f);
    restore (restored, block);

    // Compared exactly: the way through text must not lose a digit that the float needs.
    for (auto& expected : expectedParameters)
        EXPECT_EQ (parameterValue (restored, expected.id), parameterValue (original, expected.id)) << expected.id;

    expectMembersMatchParameters (restored);
    // A different oversampling choice starts the switch sequence.
    EXPECT_TRUE (switchPending (restored));
    // Nothing has ticked since the restore, so the sequence is still at its beginning.
    EXPECT_EQ (switchTick (restored), 0);
    EXPECT_EQ (restored.getOversamplingChoice(), 3.0f);
}

TEST (State, AStateSavedBeforeAnyChangeBringsEveryParameterBackToItsDefault)
{
    // A host that restores a saved state into an instance already in use (undo, A/B comparison,
    // a preset) must get the saved values back, also of parameters that were never moved.
    VelorinaAudioProcessor untouched;
    const auto block = stateOf (untouched);

    VelorinaAudioProcessor processor;
    setNonDefaults (processor);
    // The block must carry the defaults themselves. If untouched parameters were left out of it,
    // they would keep the non-default values set above.
    restore (processor, block);

    for (auto& expected : expectedParameters)
        EXPECT_EQ (parameterValue (processor, expected.id), expected.defaultValue) << expected.id;

    expectMembersMatchParameters (processor);
}

TEST (State, RestoringValuesEqualToTheCurrentOnesStillSetsTheMembers)
{
    VelorinaAudioProcessor defaults;
    const auto block = stateOf (defaults);

    // The editor's knobs write the members ahead of the parameters; a restore must bring them back
    // in line.
    VelorinaAudioProcessor processor;
    // These calls leave the parameters at their defaults, which are also the stored values. The
    // restore therefore changes no parameter, and a member updated only on a change would keep
    // 0.1, 80 or 5.
    processor.setControl (ParameterIDs::saturation, 0.1);
    processor.setControl (ParameterIDs::intensity, 80.0);
    processor.setControl (ParameterIDs::input, 5.0);
    restore (processor, block);

    EXPECT_EQ (controlsOf (processor).saturationAmount.load(), 1.0);
    EXPECT_EQ (controlsOf (processor).intensityPercent.load(), 0.0f);
    EXPECT_EQ (inputDbOf (processor), 0.0f);
    expectMembersMatchParameters (processor);
}

TEST (State, EveryVersionAndANewerOneLoadWhatThisBuildKnows)
{
    // A newer version may add parameters, elements and attributes and leave out a parameter of
    // ours; whatever this build knows by ID still applies, and the rest keeps its value.
    const juce::String ours = "<PARAM id=\"saturation\" value=\"7.5\"/><PARAM id=\"intensity\" value=\"12\"/>";
    struct Row
    {
        const char* what;
        juce::String xml;
        // The output expected after the restore: 2 is the value set beforehand, kept where the
        // document has no output entry, and -3 is the one the newer document brings.
        float output;
    };
    const Row table[] {
        // clang-format off
        { "1.0.4, no version",     "<Foo>" + ours + "</Foo>", 2.0f },
        { "this version",          "<Foo stateVersion=\"2\">" + ours + "</Foo>", 2.0f },
        { "a newer version",       "<Foo stateVersion=\"3\" preset=\"Warm\"><PARAM id=\"drive2\" value=\"0.5\"/>" + ours
                                     + "<PARAM id=\"output\" value=\"-3\" unit=\"dB\"/><MIDIMAP cc=\"7\"/></Foo>", -3.0f },
        { "an unreadable version", "<Foo stateVersion=\"next\">" + ours + "</Foo>", 2.0f },
        // clang-format on
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        VelorinaAudioProcessor processor;
        setNonDefaults (processor);
        restore (processor, xmlState (row.xml));

        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::saturation), 7.5f);
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::intensity), 12.0f);
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::output), row.output);
        // No document in the table names color or oversampling, so both keep what setNonDefaults
        // gave them.
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::color), 2.5f);
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::oversampling), 3.0f);
        expectMembersMatchParameters (processor);

        // Saved again, it is this build's version with this build's parameters.
        const auto block = stateOf (processor);
        const auto written = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getStringAttribute ("stateVersion"), "2");
        // The unknown "drive2" and MIDIMAP entries are not carried along: a version 3 document is
        // written back as version 2 with the known parameters only.
        EXPECT_EQ (written->getNumChildElements(), (int) expectedParameters.size());
    }
}

TEST (State, BadDataNeverLeavesAParameterOutOfRangeAndAppliesOnlyWhatIsValid)
{
    // Each document holds one bad entry for "saturation" and a valid "intensity" of 12.
    struct Row
    {
        const char* what;
        juce::String xml;
    };
    // Puts the bad entry before the valid one, so reading has to go on after the bad one for
    // intensity to become 12.
    auto document = [] (const juce::String& saturationEntry, const juce::String& root = "Foo") {
        return "<" + root + ">" + saturationEntry + "<PARAM id=\"intensity\" value=\"12\"/></" + root + ">";
    };
    // Bad values are dropped, not repaired: 10.5 is not clamped to the top of the range, "5.5x" is
    // not read as 5.5, and of two entries for the same ID neither the 2 nor the 3 applies.
    const Row table[] {
        { "missing value", document ("<PARAM id=\"saturation\"/>") },
        { "non-numeric", document ("<PARAM id=\"saturation\" value=\"loud\"/>") },
        { "trailing text", document ("<PARAM id=\"saturation\" value=\"5.5x\"/>") },
        { "empty value", document ("<PARAM id=\"saturation\" value=\"\"/>") },
        { "infinite", document ("<PARAM id=\"saturation\" value=\"inf\"/>") },
        { "overflowing", document ("<PARAM id=\"saturation\" value=\"1e999\"/>") },
        { "not a number", document ("<PARAM id=\"saturation\" value=\"nan\"/>") },
        { "above range", document ("<PARAM id=\"saturation\" value=\"10.5\"/>") },
        { "below range", document ("<PARAM id=\"saturation\" value=\"0.1\"/>") },
        { "duplicate", document ("<PARAM id=\"saturation\" value=\"2\"/><PARAM id=\"saturation\" value=\"3\"/>") },
        { "unknown id", document ("<PARAM id=\"drive\" value=\"5\"/>") },
        { "wrong child type", document ("<PARAMETER id=\"saturation\" value=\"5\"/>") },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        VelorinaAudioProcessor processor;
        setNonDefaults (processor);
        restore (processor, xmlState (row.xml));

        // 4.2 is the value from before the restore. Finding 1 here would mean that a bad entry
        // resets the parameter to its default.
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::saturation), 4.2f);
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::intensity), 12.0f);
        // No entry for output exists in these documents, so it stays at 2 as well.
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::output), 2.0f);
        expectMembersMatchParameters (processor);
    }
}

TEST (State, UnreadableDataChangesNothing)
{
    juce::MemoryBlock randomBytes (4096);
    juce::Random random (99);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    juce::MemoryBlock magicThenGarbage = randomBytes;
    const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
    // With the right tag in front the block passes the first check, and the random bytes behind it
    // are taken for the length and the text.
    magicThenGarbage.copyFrom (&magic, 0, 4);

    juce::MemoryBlock truncated;
    {
        VelorinaAudioProcessor source;
        truncated = stateOf (source);
        // The tag and the length survive the cut, but the length now promises more text than the
        // block holds.
        truncated.setSize (truncated.getSize() / 2);
    }

    // JUCE's XML reader steps over a multi-byte sequence by its lead byte alone, so a sequence cut
    // short at the end of the text would make it read past the end.
    const char malformedText[] = "<Foo><PARAM id=\"saturation\" value=\"9\"/>\xf0";

    // JUCE's XML reader recurses once per level (this would overflow the stack) and loops for ever
    // on an instruction followed by text inside an element.
    const auto stateText = [] (const juce::String& text) { return stateBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    // A valid document without the eight bytes of tag and length, which must not be accepted as a
    // state.
    const char plainText[] = "<Foo><PARAM id=\"saturation\" value=\"9\"/></Foo>";

    struct Row
    {
        const char* what;
        juce::MemoryBlock data;
    };
    // The documents that name saturation ask for 9, a valid value, so one accepted by mistake
    // shows as 9 in place of 4.2. The malformed text keeps its terminating zero, so the cut
    // sequence is followed by one more byte, while the plain text leaves it out.
    const Row table[] {
        { "random bytes", randomBytes },
        { "xml header and garbage", magicThenGarbage },
        { "truncated", truncated },
        { "empty", juce::MemoryBlock() },
        { "another root", xmlState ("<PARAMETERS><PARAM id=\"saturation\" value=\"9\"/></PARAMETERS>") },
        { "plain text", juce::MemoryBlock (plainText, sizeof (plainText) - 1) },
        { "malformed UTF-8", stateBlock (malformedText, sizeof (malformedText)) },
        { "nested 100000 deep", stateText ("<Foo>" + juce::String::repeatedString ("<a>", 100000)) },
        { "instruction in content", stateText ("<Foo><PARAM id=\"saturation\" value=\"9\"/><?x?>text</Foo>") },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        VelorinaAudioProcessor processor;
        setNonDefaults (processor);
        restore (processor, row.data);

        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::saturation), 4.2f);
        // Intensity stays at 61 here, unlike in the test with single bad entries: a document that
        // cannot be read is refused as a whole.
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::intensity), 61.0f);
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::oversampling), 3.0f);
        expectMembersMatchParameters (processor);
    }

    VelorinaAudioProcessor processor;
    // The size arrives as a signed int. A negative one has to be refused before it is used as an
    // unsigned count, where -5 would become a huge number. The new processor keeps its default
    // saturation of 1.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (randomBytes.getData(), -5);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::saturation), 1.0f);
}

TEST (State, AHugeDocumentIsReadInOnePass)
{
    // Tens of thousands of entries (a corrupt or hostile state) are read once each: the repeated
    // "saturation" is ignored, the single "output" applies.
    std::string xml ("<Foo><PARAM id=\"output\" value=\"-7\"/>");
    // Each turn adds two entries, 40001 in all with the output in front. The saturation values run
    // from 1 to 9 and start over, all within the range, so only the repetition can rule them out;
    // the IDs x0 to x19999 are unknown but all different.
    for (int i = 0; i < 20000; ++i)
        xml += "<PARAM id=\"saturation\" value=\"" + std::to_string (1 + i % 9) + "\"/><PARAM id=\"x" + std::to_string (i) + "\" value=\"1\"/>";
    xml += "</Foo>";

    VelorinaAudioProcessor processor;
    setNonDefaults (processor);
    restore (processor, xmlState (xml));

    // Neither the first nor the last of the 20000 saturation entries applies, the same rule as for
    // a pair of duplicates.
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::saturation), 4.2f);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::output), -7.0f);
    expectMembersMatchParameters (processor);
}
