#include "ControlPorts.h"
#include "HostPrograms.h"
#include "Lv2Plugins.h"
#include "support/AudioFiles.h"
#include "support/GoldenStates.h"
#include "support/RendererProcess.h"

#include <gtest/gtest.h>

#include <array>

// Ardour 7 without its window (ardour7-lua and ardour7-export, the dummy audio backend) opens the
// session that Ardour saved with release 1.0's plug-in (tests/fixtures/sessions/1.0.4/ardour: two
// tracks, each plug-in with its own state, and on the second automation of every parameter that
// steps half-way through), and a session of the port plug-in that this build makes of it, and
// exports them. The export must sound as velorina-render does at the values in force: each
// track's state on the first, the automation before and after its step on the second.
namespace
{
    using Values = std::array<float, ControlPorts::numControls>;   // in the order of the control ports

    constexpr const char* sessionName = "velorina-1.0.4";
    constexpr double sampleRate = 48000.0;
    constexpr int superclockPerSample = 282240000 / 48000;
    constexpr int stepSample = 24576;

    // The port plug-in's automation holds its first values until here and ramps to the others at
    // the step; the automation of release 1.0's session steps within one sample.
    constexpr int heldUntilSample = stepSample - 1024;

    // Ardour starts an export with whatever the plug-ins ran before it, and a change of settings
    // rings on in the filters' long memory: the comparison starts this much after either.
    constexpr int settlingSamples = 4096;

    // clang-format off
    //                                   input  saturation  intensity  output  color  auto gain  oversampling
    constexpr Values drivenX8          {   6.0f,   8.5f,     100.0f,    -7.5f,  6.5f,   0.0f,     3.0f };
    constexpr Values beforeTheStep     {  -4.5f,   3.2f,      35.0f,     1.5f,  0.4f,   0.0f,     4.0f };
    constexpr Values afterTheStep      {   6.0f,   8.5f,     100.0f,    -7.5f,  6.5f,   1.0f,     4.0f };
    constexpr Values hotX16            {  11.5f,  10.0f,      72.0f,   -12.0f, 10.0f,   1.0f,     4.0f };
    // clang-format on

    juce::StringArray rendererFlags (const Values& values)
    {
        const char* flags[] { "--input", "--saturation", "--intensity", "--output", "--color" };
        const char* oversampling[] { "off", "4", "8", "16" };
        juce::StringArray arguments;

        for (size_t control = 0; control < std::size (flags); ++control)
            arguments.addArray ({ flags[control], juce::String (values[control]) });

        arguments.addArray ({ "--auto-gain", values[5] > 0.0f ? "on" : "off", "--oversampling", oversampling[(int) values[6] - 1] });
        return arguments;
    }

    juce::String portValues (const Values& values)
    {
        juce::StringArray texts;

        for (auto value : values)
            texts.add (juce::String (value));

        return texts.joinIntoString (",");
    }

    juce::String portSteps (const Values& before, const Values& after)
    {
        juce::StringArray texts;

        for (size_t control = 0; control < before.size(); ++control)
            texts.add (juce::String (before[control]) + ":" + juce::String (after[control]));

        return texts.joinIntoString (",");
    }

    // A different tone mix for each channel of each track.
    juce::AudioBuffer<float> trackInput (int track, int length)
    {
        juce::AudioBuffer<float> input (2, length);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto frequency = 110.0 * (1 + 2 * track + channel);

            for (int i = 0; i < length; ++i)
            {
                const auto t = i / sampleRate;
                input.setSample (channel, i, static_cast<float> (0.4 * std::sin (juce::MathConstants<double>::twoPi * frequency * t) + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 3.7 * frequency * t)));
            }
        }

        return input;
    }

    class ArdourSession : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            lua = HostPrograms::find ("ardour7-lua");
            exporter = HostPrograms::find ("ardour7-export");

            if (lua.isEmpty() || exporter.isEmpty())
            {
                GTEST_SKIP() << "Ardour 7 (package ardour) is not installed";
            }

            scratch = HostPrograms::makeScratchFolder();
            session = scratch.getChildFile (sessionName);
            ASSERT_TRUE (juce::File (VELORINA_SESSIONS_OF_1_0_4).getChildFile ("ardour").copyDirectoryTo (session));
            writeTrackAudio();
        }

        // The recordings the session names, replaced by the test's own signals of their length.
        void writeTrackAudio()
        {
            const auto document = juce::parseXML (session.getChildFile (juce::String (sessionName) + ".ardour"));
            ASSERT_NE (document, nullptr);

            auto* range = document->getChildByName ("Locations")->getChildByAttribute ("name", "session");
            ASSERT_NE (range, nullptr);
            length = (int) (range->getStringAttribute ("end").substring (1).getLargeIntValue() / superclockPerSample);
            ASSERT_GT (length, stepSample + settlingSamples);

            const auto audioFiles = session.getChildFile ("interchange").getChildFile (sessionName).getChildFile ("audiofiles");
            audioFiles.createDirectory();
            int written = 0;

            for (auto* source : document->getChildByName ("Sources")->getChildIterator())
            {
                const auto name = source->getStringAttribute ("name");
                const auto track = source->getStringAttribute ("captured-for").getTrailingIntValue() - 1;
                const auto channel = name.contains ("%R") ? 1 : 0;
                ASSERT_TRUE (juce::isPositiveAndBelow (track, 2)) << name;

                juce::AudioBuffer<float> mono (1, length);
                mono.copyFrom (0, 0, trackInput (track, length), channel, 0, length);
                AudioFiles::writeAudio (audioFiles.getChildFile (name), mono, sampleRate, 32);
                ++written;
            }

            ASSERT_EQ (written, 4);
        }

        juce::AudioBuffer<float> render (int track, const Values& values)
        {
            const auto input = scratch.getChildFile ("track" + juce::String (track) + ".wav");
            const auto output = scratch.getChildFile ("reference.wav");
            AudioFiles::writeAudio (input, trackInput (track, length), sampleRate, 32);

            auto arguments = juce::StringArray { input.getFullPathName(), output.getFullPathName(), "--block", "1024" };
            arguments.addArray (rendererFlags (values));
            const auto result = RendererProcess::run (arguments);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            return AudioFiles::readAudio (output).audio;
        }

        juce::AudioBuffer<float> exportSnapshot (const juce::String& snapshot)
        {
            const auto output = scratch.getChildFile (snapshot + ".wav");
            const auto result = HostPrograms::run (scratch, { exporter, "-b", "float", "-o", output.getFullPathName(), session.getFullPathName(), snapshot });
            EXPECT_EQ (result.exitCode, 0) << result.output;
            EXPECT_TRUE (output.existsAsFile()) << result.output;
            return AudioFiles::readAudio (output).audio;
        }

        // The master bus holds the sum of both tracks: the first at its state, the second at the
        // values of its automation on each side of the step.
        void expectSoundOfTheSession (const juce::AudioBuffer<float>& exported)
        {
            ASSERT_EQ (exported.getNumChannels(), 2);
            ASSERT_EQ (exported.getNumSamples(), length);

            const auto first = render (0, drivenX8);

            for (auto [values, from, to] : { std::tuple { beforeTheStep, settlingSamples, heldUntilSample },
                                             std::tuple { afterTheStep, stepSample + settlingSamples, length } })
            {
                SCOPED_TRACE ("from sample " + std::to_string (from));
                auto expected = render (1, values);

                for (int channel = 0; channel < 2; ++channel)
                    expected.addFrom (channel, 0, first, channel, 0, length);

                juce::AudioBuffer<float> part (2, to - from), expectedPart (2, to - from);

                for (int channel = 0; channel < 2; ++channel)
                {
                    part.copyFrom (channel, 0, exported, channel, from, to - from);
                    expectedPart.copyFrom (channel, 0, expected, channel, from, to - from);
                }

                EXPECT_LE (HostPrograms::relativeDifferenceDb (part, expectedPart), GoldenStates::releaseAgreementDb);
            }
        }

        // The values of the control inputs of each track's first plug-in as Ardour's own controls
        // hold them, one track a line.
        std::vector<std::vector<float>> controlValues (const juce::String& snapshot)
        {
            const auto result = HostPrograms::run (scratch, { lua, "--", juce::File (VELORINA_LV2_HOST_SCRIPTS).getChildFile ("print-plugin-controls.lua").getFullPathName(), session.getFullPathName(), snapshot });
            EXPECT_EQ (result.exitCode, 0) << result.output;
            std::vector<std::vector<float>> tracks;

            for (auto& line : juce::StringArray::fromLines (result.output))
                if (line.startsWith ("controls:"))
                {
                    tracks.emplace_back();

                    for (auto& value : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), ",", ""))
                        tracks.back().push_back (value.getFloatValue());
                }

            return tracks;
        }

        juce::String lua, exporter;
        juce::File scratch, session;
        int length = 0;
    };
}

TEST_F (ArdourSession, ASessionOfRelease1_0ReopensWithItsValuesSoundAndAutomation)
{
    expectSoundOfTheSession (exportSnapshot (sessionName));
}

// The second track's port values and state say hot-x16, its automation something else from the
// start: the automation owns the values (ParameterPorts.h).
TEST_F (ArdourSession, ASessionOfThePortPluginReopensWithItsValuesSoundAndAutomation)
{
    const auto firstControl = Lv2Plugins::portIndex (Lv2Plugins::portPlugin(), Lv2Plugins::PortKind::control, 0);
    // "--" ends ardour7-lua's own options: a value may start with a minus.
    const auto result = HostPrograms::run (scratch, { lua, "--", juce::File (VELORINA_LV2_HOST_SCRIPTS).getChildFile ("use-port-plugin.lua").getFullPathName(), session.getFullPathName(), sessionName, "ports", VELORINA_LV2_URI, juce::String (heldUntilSample), juce::String (stepSample), juce::String (firstControl), portValues (drivenX8), portValues (hotX16), portSteps (beforeTheStep, afterTheStep) });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_FALSE (result.output.contains ("Error:")) << result.output;

    const auto saved = session.getChildFile ("ports.ardour").loadFileAsString();
    EXPECT_EQ (saved.indexOf (VELORINA_LV2_URI_OF_1_0 "\""), -1) << "the session still holds release 1.0's plug-in";
    expectSoundOfTheSession (exportSnapshot ("ports"));
}

// The migration script that the package installs replaces each plug-in of release 1.0 by the port
// plug-in, with the values of its state and the points of its automation, keeping the session as it
// was as a snapshot of its own: the migrated session exports the very samples the old one exports,
// and Ardour's own controls of the new plug-ins show the values.
TEST_F (ArdourSession, TheMigrationScriptMovesASessionOfRelease1_0WithoutChangingASample)
{
    const auto before = exportSnapshot (sessionName);
    const auto script = juce::File (VELORINA_ARDOUR_SCRIPTS).getChildFile ("velorina-migrate-1.0-headless.lua");
    const auto result = HostPrograms::run (scratch, { lua, "--", script.getFullPathName(), session.getFullPathName(), sessionName, "migrated" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("moved 2 plug-in(s)")) << result.output;

    const auto migrated = session.getChildFile ("migrated.ardour").loadFileAsString();
    EXPECT_EQ (migrated.indexOf (VELORINA_LV2_URI_OF_1_0 "\""), -1) << "the migrated session still holds release 1.0's plug-in";
    EXPECT_EQ (migrated.length() - migrated.replace ("unique-id=\"" VELORINA_LV2_URI "\"", "").length(),
               2 * juce::String ("unique-id=\"" VELORINA_LV2_URI "\"").length())
        << "not a port plug-in on each track";
    EXPECT_NE (session.getChildFile (juce::String (sessionName) + " (velorina 1.0).ardour").loadFileAsString().indexOf (VELORINA_LV2_URI_OF_1_0 "\""), -1)
        << "the session as it was is not kept";

    const auto after = exportSnapshot ("migrated");
    ASSERT_EQ (after.getNumSamples(), before.getNumSamples());
    EXPECT_EQ (HostPrograms::maximumDifference (after, before), 0.0f) << HostPrograms::relativeDifferenceDb (after, before) << " dB";
    expectSoundOfTheSession (after);

    // Track 1 holds its state's values; track 2 its automation's, which it starts with.
    const auto controls = controlValues ("migrated");
    ASSERT_EQ (controls.size(), 2u);

    for (auto [track, expected] : { std::pair { 0, drivenX8 }, std::pair { 1, beforeTheStep } })
    {
        ASSERT_EQ (controls[(size_t) track].size(), expected.size());

        for (size_t control = 0; control < expected.size(); ++control)
            EXPECT_NEAR (controls[(size_t) track][control], expected[control], 1.0e-5f) << "track " << track + 1 << ", control " << control;
    }
}
