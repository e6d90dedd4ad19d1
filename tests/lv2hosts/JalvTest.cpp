#include "HostPrograms.h"
#include "jack/TestJackServer.h"
#include "support/ProcessorTestSupport.h"
#include "support/ToneHarmonics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// jalv, the LV2 host that runs a plug-in as a JACK client, on its console: the test starts its own
// JACK server (dummy driver) and a tone client of its own, runs jalv with its commands written to
// its standard input, and checks what comes out of the plug-in against what the processor itself
// makes of the tone at the values that must be in force.
namespace
{
    using namespace ProcessorTestSupport;
    using namespace ToneHarmonics::Tone;
    using ToneHarmonics::Harmonics;
    using ToneHarmonics::waitUntil;

    constexpr int settlingMilliseconds = 700;
    constexpr int jalvStartAttempts = 5;
    constexpr int jalvRestartPauseMilliseconds = 500;
    constexpr double harmonicsToleranceDb = 0.1;

    const std::string jalvClient = "velorina";

    struct Value
    {
        const char* id;
        float value;
    };

    // Every control away from its default, and oversampling on.
    const Value portSetting[] {
        { ParameterIDs::input, 4.0f },
        { ParameterIDs::saturation, 7.5f },
        { ParameterIDs::intensity, 90.0f },
        { ParameterIDs::output, -3.5f },
        { ParameterIDs::color, 2.5f },
        { ParameterIDs::gainCompensation, 1.0f },
        { ParameterIDs::oversampling, 2.0f },
    };

    // What the jalv preset of release 1.0 (tests/fixtures/sessions/1.0.4/jalv) holds.
    const Value presetOf1_0_4[] {
        { ParameterIDs::input, 11.5f },
        { ParameterIDs::saturation, 10.0f },
        { ParameterIDs::intensity, 83.0f },
        { ParameterIDs::output, -12.0f },
        { ParameterIDs::color, 10.0f },
        { ParameterIDs::gainCompensation, 1.0f },
        { ParameterIDs::oversampling, 4.0f },
    };

    // Saved by jalv.gtk3's Save Preset (tests/fixtures/README.md).
    constexpr const char* presetBundle = "velorina_driven_further.preset.lv2";
    constexpr const char* presetFile = "driven_further.ttl";

    template <size_t size>
    Harmonics expectedHarmonics (const Value (&values)[size])
    {
        VelorinaAudioProcessor processor;

        for (auto& value : values)
            setParameter (processor, value.id, value.value);

        processor.prepareToPlay (sampleRate, periodFrames);
        tick (processor, switchSequenceTicks);

        return ToneHarmonics::processedHarmonics (processor, channels, sampleRate, periodFrames, frequency, amplitude,
                                                  sampleRate * settlingMilliseconds / 1000, analysedSamples);
    }

}

class JalvConsole : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        jalv = HostPrograms::find ("jalv");
        jackdPath = HostPrograms::find ("jackd");

        if (jalv.isEmpty() || jackdPath.isEmpty())
            return;

        scratch = std::make_unique<juce::File> (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                    .getChildFile ("velorina-jalv-" + juce::String (::getpid())));
        scratch->deleteRecursively();
        scratch->getChildFile ("lv2").createDirectory();
        juce::File (VELORINA_LV2_BUNDLE).createSymbolicLink (scratch->getChildFile ("lv2/velorina.lv2"), true);

        serverName = ("velorina-jalv-" + juce::String (::getpid())).toStdString();
        ::setenv ("HOME", scratch->getFullPathName().toRawUTF8(), 1);
        ::setenv ("LV2_PATH", scratch->getChildFile ("lv2").getFullPathName().toRawUTF8(), 1);
        TestJackServer::useServer (serverName);

        jackd = TestJackServer::start (jackdPath.toStdString(), serverName, {}, scratch->getChildFile ("jackd.log"));
        tone = TestJackServer::openTone (serverName, *jackd);
    }

    static void TearDownTestSuite()
    {
        tone.reset();
        jackd.reset();

        if (scratch != nullptr)
            scratch->deleteRecursively();

        scratch.reset();
    }

    void SetUp() override
    {
        if (jalv.isEmpty() || jackdPath.isEmpty())
        {
            GTEST_SKIP() << "jalv or jackd (jackd2) is not installed";
        }

        ASSERT_TRUE (tone->isOpen()) << "no JACK server named " << serverName << "; jackd said:\n"
                                     << jackd->logText();
    }

    void TearDown() override
    {
        if (host != nullptr)
        {
            EXPECT_FALSE (host->stop (SIGINT)) << "jalv did not quit on SIGINT and was killed";
        }

        host.reset();
        console.close();
    }

    // jalv with the arguments, its console reading what the test writes into a pipe.
    // JACK's servers share one registry of shared memory, and a client that opens while another
    // test's server starts beside ours may fail to attach to it; jalv then gives up at once, so it
    // is started again, a little later.
    bool startJalv (const juce::StringArray& arguments)
    {
        for (int attempt = 1;; ++attempt)
        {
            if (startJalvOnce (arguments))
                return true;

            if (attempt == jalvStartAttempts || ! host->logText().contains ("Failed to connect to audio system"))
                return false;

            console.close();
            host.reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (jalvRestartPauseMilliseconds));
        }
    }

    bool startJalvOnce (const juce::StringArray& arguments)
    {
        const auto pipe = scratch->getChildFile ("console");
        pipe.deleteFile();

        if (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) != 0)
            return false;

        // Line-buffered, so that what the console prints reaches the log as it prints it.
        const auto command = "exec stdbuf -oL '" + jalv + "' -x -n " + juce::String (jalvClient) + " '" + arguments.joinIntoString ("' '") + "' < '"
            + pipe.getFullPathName() + "'";
        host = std::make_unique<SpawnedProcess> (std::vector<std::string> { "/bin/sh", "-c", command.toStdString() }, scratch->getChildFile ("jalv.log"));
        console.open (pipe.getFullPathName().toStdString());

        return waitUntil ([this] { return tone->portsOf (jalvClient, 0).size() == 2 * channels || ! host->isRunning(); }, startLimitMilliseconds)
            && host->isRunning();
    }

    void type (const std::string& line)
    {
        console << line << "\n"
                << std::flush;
    }

    // The tone through the plug-in, once what the console set has settled.
    std::vector<std::optional<Harmonics>> receive()
    {
        // jalv registers its ports before it activates its client, and JACK refuses to connect the
        // ports of a client that is not active yet: on a busy machine the first tries may fail.
        const auto connect = [this] (const std::string& source, const std::string& destination) {
            return waitUntil ([&] { return tone->connect (source, destination); }, startLimitMilliseconds);
        };

        for (int channel = 0; channel < channels; ++channel)
        {
            const auto number = std::to_string (channel + 1);
            EXPECT_TRUE (connect (tone->outputPort (channel), jalvClient + ":audio_in_" + number));
            EXPECT_TRUE (connect (jalvClient + ":audio_out_" + number, tone->inputPort (channel)));
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (settlingMilliseconds));
        std::vector<std::optional<Harmonics>> received;

        for (int attempt = 0; attempt < recordingAttempts; ++attempt)
        {
            tone->startRecording();

            if (! tone->waitForRecording (10000))
                break;

            received.clear();

            for (int channel = 0; channel < channels; ++channel)
                received.push_back (ToneHarmonics::receivedHarmonics (tone->recorded (channel), periodFrames, frequency, sampleRate));

            if (std::all_of (received.begin(), received.end(), [] (const auto& harmonics) { return harmonics.has_value(); }))
                break;
        }

        return received;
    }

    void expectHarmonics (const std::vector<std::optional<Harmonics>>& received, const Harmonics& expected)
    {
        ASSERT_EQ (received.size(), (size_t) channels) << "the JACK server stopped running its clients";

        for (int channel = 0; channel < channels; ++channel)
        {
            SCOPED_TRACE ("channel " + std::to_string (channel + 1));
            const auto& harmonics = received[(size_t) channel];
            ASSERT_TRUE (harmonics.has_value()) << "the output stayed mostly silent; jalv said:\n"
                                                << host->logText();
            EXPECT_NEAR (harmonics->fundamentalDb, expected.fundamentalDb, harmonicsToleranceDb);
            EXPECT_NEAR (harmonics->thirdBelowFundamentalDb, expected.thirdBelowFundamentalDb, harmonicsToleranceDb);
        }
    }

    static inline juce::String jalv, jackdPath;
    static inline std::unique_ptr<juce::File> scratch;
    static inline std::string serverName;
    static inline std::unique_ptr<SpawnedProcess> jackd;
    static inline std::unique_ptr<JackToneClient> tone;

    std::unique_ptr<SpawnedProcess> host;
    std::ofstream console;
};

TEST_F (JalvConsole, SetsEveryControlOfThePortPluginBySymbol)
{
    ASSERT_TRUE (startJalv ({ VELORINA_LV2_URI })) << host->logText();

    for (auto& value : portSetting)
        type (std::string (value.id) + " = " + juce::String (value.value).toStdString());

    const auto received = receive();
    type ("controls");
    ASSERT_TRUE (waitUntil ([this] { return host->logText().contains ("> input = "); }, startLimitMilliseconds)) << host->logText();

    const auto log = host->logText();
    EXPECT_FALSE (log.contains ("no control")) << log;

    for (auto& value : portSetting)
        EXPECT_TRUE (log.contains (juce::String (value.id) + " = " + juce::String (value.value, 6))) << value.id << " in\n"
                                                                                                     << log;

    expectHarmonics (received, expectedHarmonics (portSetting));

    // Four times oversampling delays the audio by 6 samples: the plug-in tells jalv, jalv tells JACK.
    EXPECT_EQ (tone->playbackLatencyOf (jalvClient + ":audio_out_1"), 6);
}

// jalv's console takes no preset URI with a dot or a dash in it (and every preset file has one),
// so the preset is opened as jalv opens a saved state: the file as state.ttl of a folder.
TEST_F (JalvConsole, OpensAPresetSavedWithRelease1_0)
{
    const auto folder = scratch->getChildFile ("opened-preset");
    folder.createDirectory();
    ASSERT_TRUE (juce::File (VELORINA_SESSIONS_OF_1_0_4).getChildFile ("jalv").getChildFile (presetBundle).getChildFile (presetFile).copyFileTo (folder.getChildFile ("state.ttl")));

    ASSERT_TRUE (startJalv ({ "-l", folder.getFullPathName() })) << host->logText();
    expectHarmonics (receive(), expectedHarmonics (presetOf1_0_4));
    EXPECT_TRUE (host->logText().contains (juce::String ("Plugin:       ") + VELORINA_LV2_URI_OF_1_0 + "\n")) << host->logText();
}
