/*
 * Checks the description of the plug-in that an AAX host would read: names, version, channel
 * formats, type codes, parameters and meters. Most tests take the description built for our own
 * plug-in and compare it with fixed values or with the shared table of expected parameters. Two
 * others feed in what ours lacks, a processor with a meter and a side-chain, and a hand-made
 * faulty description for the problem finder. The last two follow the same description outwards,
 * first as JSON and then as printed by the command-line renderer, which must have been built
 * before the test runs.
 */
#include "AaxDescription.h"
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>

namespace
{
    // Returns a pointer into the description's own array, so it holds only while that description
    // lives unchanged; null when no parameter has the ID.
    const AaxDescription::Parameter* findParameter (const AaxDescription::Description& description,
                                                    const juce::String& id)
    {
        for (auto& parameter : description.parameters)
            if (parameter.id == id)
                return &parameter;

        return nullptr;
    }

    // A processor unlike ours: a level meter among its parameters, a side-chain input, stereo only.
    class MeteredSideChainProcessor : public juce::AudioProcessor
    {
    public:
        // clang-format off
        MeteredSideChainProcessor()
            : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                               .withInput ("Sidechain", juce::AudioChannelSet::mono())
                                               .withOutput ("Output", juce::AudioChannelSet::stereo()))
        {
            // clang-format on
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                                                         juce::AudioParameterFloatAttributes().withCategory (juce::AudioProcessorParameter::inputMeter)));
        }

        // AudioProcessor is abstract, so these have to exist. The processor is described but never
        // played, and empty bodies are enough.
        const juce::String getName() const override { return "metered"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        // Looks at the main buses alone, so the side-chain may have any format. Refusing mono here
        // is what leaves a single component in the description.
        bool isBusesLayoutSupported (const BusesLayout& layouts) const override
        {
            return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
                && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeteredSideChainProcessor)
    };

    // The array of five takes exactly four letters and the closing zero. The first letter lands in
    // the highest byte, so adding 1 to the number moves the last letter on by one.
    juce::uint32 code (const char (&text)[5])
    {
        return juce::ByteOrder::bigEndianInt (text);
    }
}

TEST (AaxDescription, ListsThePluginUnderItsNameMakerAndVersion)
{
    const auto description = AaxDescription::describePlugin();

    EXPECT_EQ (description.names, juce::StringArray ("velorina"));
    EXPECT_EQ (description.category, 0);
    EXPECT_TRUE (description.meters.isEmpty());

    const auto& collection = description.collection;
    EXPECT_EQ (collection.identifier, "com.brightmoss.velorina");
    EXPECT_EQ (collection.manufacturer, "brightmoss");
    EXPECT_EQ (collection.packageNames, juce::StringArray ("velorina", "velorina"));
    EXPECT_EQ (collection.version, "1.0.4");
    // One byte each for minor and patch: 65536 + 0 + 4. The literal catches a wrong formula, the
    // sum below shows how it is made; both change with the version string.
    EXPECT_EQ (collection.versionCode, 65540);
    EXPECT_EQ (collection.versionCode, 1 * 65536 + 0 * 256 + 4);
}

TEST (AaxDescription, OffersExactlyMonoToMonoAndStereoToStereo)
{
    struct Expected
    {
        const char* input;
        const char* output;
        const char* native;
        const char* offline;
    };
    // Mono has stem index 1 and stereo 2, added to the last two letters: "jcaa" becomes "jcbb" for
    // mono and "jccc" for stereo. Offline types start from "jyaa" instead.
    const Expected expected[] { { "mono", "mono", "jcbb", "jybb" }, { "stereo", "stereo", "jccc", "jycc" } };

    const auto description = AaxDescription::describePlugin();
    // Stops the test here on a wrong count, because the loop takes references to elements 0 and 1.
    ASSERT_EQ (description.components.size(), 2);

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].input);
        const auto& component = description.components.getReference (i);
        EXPECT_EQ (component.input.name, expected[i].input);
        EXPECT_EQ (component.output.name, expected[i].output);
        EXPECT_EQ (component.manufacturerCode, "Manu");
        EXPECT_EQ (component.productCode, "N7bb");
        EXPECT_EQ (component.nativeTypeId, expected[i].native);
        EXPECT_EQ (component.offlineTypeId, expected[i].offline);
        EXPECT_TRUE (component.bypassAllowed);
        EXPECT_TRUE (component.multiMono);
        EXPECT_FALSE (component.sideChain);
    }
}

TEST (AaxDescription, FollowsWhatTheProcessorAnswers)
{
    MeteredSideChainProcessor processor;
    const auto description = AaxDescription::describe (processor);

    // The meter is listed by its name, "Level", not by its ID, "level".
    EXPECT_EQ (description.meters, juce::StringArray ("Level"));
    ASSERT_EQ (description.components.size(), 1);
    EXPECT_EQ (description.components[0].input.name, "stereo");
    EXPECT_TRUE (description.components[0].sideChain);
    EXPECT_EQ (description.parameters.getLast().id, "MasterBypassID");
}

TEST (AaxDescription, TypeIdsAddTheStemIndicesToTheBaseCode)
{
    const auto& formats = AaxDescription::stemFormats();
    const auto& mono = formats[0];
    const auto& stereo = formats[1];
    // The offsets in the cases below are written for these two indices and would mean nothing with
    // others.
    ASSERT_EQ (mono.index, 1);
    ASSERT_EQ (stereo.index, 2);

    struct Case
    {
        const AaxDescription::StemFormat& input;
        const AaxDescription::StemFormat& output;
        bool offline;
        juce::uint32 expected;
    };
    // The input's index goes into the second lowest byte and the output's into the lowest. Pairs
    // of equal formats can't tell the two apart; mono to stereo, 0x102, and stereo to mono, 0x201,
    // would fail if they were swapped.
    const Case cases[] {
        { mono, mono, false, code ("jcaa") + 0x101 },
        { stereo, stereo, false, code ("jcaa") + 0x202 },
        { mono, stereo, false, code ("jcaa") + 0x102 },
        { stereo, mono, true, code ("jyaa") + 0x201 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.input.name + " -> " + c.output.name);
        EXPECT_EQ (AaxDescription::pluginTypeId (c.input, c.output, c.offline), c.expected);
    }

    EXPECT_EQ (AaxDescription::fourCharacterCode (code ("jccb")), "jccb");
}

TEST (AaxDescription, ListsEveryParameterPlusTheHostsBypass)
{
    const auto description = AaxDescription::describePlugin();
    // One more than the table, for the bypass, which is expected last.
    ASSERT_EQ (description.parameters.size(), static_cast<int> (expectedParameters.size()) + 1);

    for (auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        // Found by ID, so the order of the plug-in's own parameters isn't checked.
        const auto* parameter = findParameter (description, expected.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->name, expected.name);
        EXPECT_FLOAT_EQ (parameter->minimum, expected.minimum);
        EXPECT_FLOAT_EQ (parameter->maximum, expected.maximum);
        EXPECT_FLOAT_EQ (parameter->step, expected.step);
        EXPECT_FLOAT_EQ (parameter->defaultValue, expected.defaultValue);
        EXPECT_FALSE (parameter->addedByHost);
    }

    const auto& bypass = description.parameters.getReference (description.parameters.size() - 1);
    EXPECT_EQ (bypass.id, "MasterBypassID");
    EXPECT_EQ (bypass.name, "Master Bypass");
    EXPECT_EQ (bypass.defaultValue, 0.0f);
    EXPECT_TRUE (bypass.addedByHost);

    for (auto& parameter : description.parameters)
        EXPECT_LT (parameter.id.length(), 32) << parameter.id;

    EXPECT_TRUE (AaxDescription::findProblems (description).isEmpty())
        << AaxDescription::findProblems (description).joinIntoString ("; ");
}

TEST (AaxDescription, ReportsWhatAHostWouldRefuse)
{
    // Left without components, which is the first problem expected below.
    AaxDescription::Description description;
    const juce::String longId ("a_parameter_id_of_thirty_two_chr");
    ASSERT_EQ (longId.length(), 32);

    // The second ID differs from the first in its 32nd character alone, "s" for "r". Cut to 31
    // characters they are the same, so they count as a duplicate although the full IDs differ.
    for (auto id : { longId, longId.substring (0, 31) + "s", juce::String() })
    {
        AaxDescription::Parameter parameter;
        parameter.id = id;
        // An empty ID can't identify its parameter, so the message about it has to use the name.
        parameter.name = "P";
        description.parameters.add (parameter);
    }

    const auto problems = AaxDescription::findProblems (description).joinIntoString ("\n");
    EXPECT_TRUE (problems.contains ("no pair of main input and output formats")) << problems;
    EXPECT_TRUE (problems.contains ("\"" + longId + "\" is longer than 31 characters")) << problems;
    EXPECT_TRUE (problems.contains ("\"" + longId.substring (0, 31) + "\" is used twice")) << problems;
    EXPECT_TRUE (problems.contains ("\"P\" has no ID")) << problems;
}

TEST (AaxDescription, JsonCarriesTheDescription)
{
    const auto json = AaxDescription::toJson (AaxDescription::describePlugin());
    // Through text and back, so that the checks see what a reader of the JSON gets.
    const auto reparsed = juce::JSON::parse (juce::JSON::toString (json));

    EXPECT_EQ (reparsed["names"][0].toString(), "velorina");
    EXPECT_EQ (static_cast<int> (reparsed["collection"]["versionCode"]), 65540);
    EXPECT_EQ (reparsed["components"][1]["nativeTypeId"].toString(), "jccc");
    EXPECT_EQ (reparsed["components"].size(), 2);
    EXPECT_EQ (reparsed["parameters"].size(), static_cast<int> (expectedParameters.size()) + 1);
}

TEST (DescribeCommand, PrintsTheAaxDescriptionAsJson)
{
    juce::ChildProcess describe;
    ASSERT_TRUE (describe.start (juce::StringArray { VELORINA_RENDER_PATH, "--describe" }, juce::ChildProcess::wantStdOut));
    // Reads until the program closes its output, before waiting for its end: a program blocked on
    // a full pipe would never finish.
    const auto printed = describe.readAllProcessOutput();
    ASSERT_TRUE (describe.waitForProcessToFinish (10000));
    EXPECT_EQ (describe.getExitCode(), 0u);

    const auto expected = AaxDescription::toJson (AaxDescription::describePlugin());
    // The printed text is parsed and written again, so its spacing and line breaks don't matter.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (printed)), juce::JSON::toString (expected)) << printed;

    juce::ChildProcess refused;
    // The refusal is expected on standard error, with exit code 2 to tell it from success.
    ASSERT_TRUE (refused.start (juce::StringArray { VELORINA_RENDER_PATH, "--describe", "extra" }, juce::ChildProcess::wantStdErr));
    EXPECT_TRUE (refused.readAllProcessOutput().contains ("--describe takes no arguments"));
    ASSERT_TRUE (refused.waitForProcessToFinish (10000));
    EXPECT_EQ (refused.getExitCode(), 2u);
}
