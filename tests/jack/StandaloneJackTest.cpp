#include "TestJackServer.h"

#include "support/ProcessorTestSupport.h"
#include "support/ToneHarmonics.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

// The Standalone as a JACK client, for real: the test starts its own JACK server (dummy driver, a
// name of its own), the Standalone under the display xvfb-run gives, set to JACK by its own settings
// file, and a small client of its own that plays a tone through it and records what comes out.
namespace
{
    using namespace ProcessorTestSupport;
    using namespace ToneHarmonics::Tone;

    constexpr int settlingMilliseconds = 500;
    constexpr float drive = 8.0f;
    constexpr float wetPercent = 100.0f;

    const juce::String standaloneClient = "velorina";

    // The state the Standalone starts from: saturating hard, so that its output cannot be the tone.
    juce::MemoryBlock saturatingState()
    {
        VelorinaAudioProcessor processor;
        setParameter (processor, ParameterIDs::saturation, drive);
        setParameter (processor, ParameterIDs::intensity, wetPercent);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // The Standalone's own settings file, written with the options JUCE's stand-alone application
    // uses: JACK's system ports as its device, its input not muted, and the plug-in's state.
    bool writeStandaloneSettings (const juce::MemoryBlock& state)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = standaloneClient;
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";

        juce::PropertiesFile settings (options);
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioInputDeviceName", "system");
        setup.setAttribute ("audioOutputDeviceName", "system");
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("filterState", state.toBase64Encoding());
        return settings.save();
    }

    using ToneHarmonics::Harmonics;
    using ToneHarmonics::waitUntil;

    std::optional<Harmonics> receivedHarmonics (const std::vector<float>& recording)
    {
        return ToneHarmonics::receivedHarmonics (recording, periodFrames, frequency, sampleRate);
    }

    // What the processor itself makes of the tone, in the Standalone's blocks, once it has settled.
    Harmonics expectedHarmonics (const juce::MemoryBlock& state)
    {
        VelorinaAudioProcessor processor;
        processor.setStateInformation (state.getData(), (int) state.getSize());
        processor.prepareToPlay (sampleRate, periodFrames);

        return ToneHarmonics::processedHarmonics (processor, channels, sampleRate, periodFrames, frequency, amplitude,
                                                  sampleRate * settlingMilliseconds / 1000, analysedSamples);
    }

}

class StandaloneWithJack : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<juce::File> (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                    .getChildFile ("velorina-jack-" + juce::String (::getpid())));
        scratch->deleteRecursively();
        scratch->createDirectory();

        serverName = ("velorina-test-" + juce::String (::getpid())).toStdString();
        ::setenv ("HOME", scratch->getFullPathName().toRawUTF8(), 1);
        TestJackServer::useServer (serverName);

        state = std::make_unique<juce::MemoryBlock> (saturatingState());
        settingsWritten = writeStandaloneSettings (*state);

        jackd = TestJackServer::start ("jackd", serverName, { "--capture", std::to_string (channels), "--playback", std::to_string (channels) },
                                       scratch->getChildFile ("jackd.log"));
        tone = TestJackServer::openTone (serverName, *jackd);

        if (! tone->isOpen())
            return;

        standalone = std::make_unique<SpawnedProcess> (std::vector<std::string> { VELORINA_STANDALONE_BINARY },
                                                       scratch->getChildFile ("standalone.log"));

        waitUntil ([] { return tone->portsOf (standaloneClient.toStdString(), 0).size() == 2 * channels || ! standalone->isRunning(); },
                   startLimitMilliseconds);
    }

    static void TearDownTestSuite()
    {
        tone.reset();
        if (standalone != nullptr)
        {
            // JUCE's applications quit on SIGINT, closing their JACK client; a client that just
            // vanishes keeps the server waiting for it.
            EXPECT_FALSE (standalone->stop (SIGINT)) << "the Standalone did not quit on SIGINT and was killed; it said:\n"
                                                     << standalone->logText();
        }
        if (jackd != nullptr)
        {
            EXPECT_FALSE (jackd->stop()) << "jackd did not quit on SIGTERM and was killed; it said:\n"
                                         << jackd->logText();
        }
        standalone.reset();
        jackd.reset();
        state.reset();
        scratch->deleteRecursively();
        scratch.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (settingsWritten) << "could not write the Standalone's settings into " << scratch->getFullPathName();
        ASSERT_TRUE (tone->isOpen()) << "no JACK server named " << serverName << "; jackd said:\n"
                                     << jackd->logText();
        ASSERT_TRUE (standalone->isRunning()) << "the Standalone stopped; it said:\n"
                                              << standalone->logText();
    }

    static inline std::unique_ptr<juce::File> scratch;
    static inline std::string serverName;
    static inline std::unique_ptr<juce::MemoryBlock> state;
    static inline bool settingsWritten = false;
    static inline std::unique_ptr<SpawnedProcess> jackd, standalone;
    static inline std::unique_ptr<JackToneClient> tone;
};

TEST_F (StandaloneWithJack, OffersJackInItsAudioSettings)
{
    // The audio settings list the device types of the very JUCE build the Standalone links.
    juce::AudioDeviceManager devices;
    juce::AudioIODeviceType* jack = nullptr;

    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            jack = type;

    ASSERT_NE (jack, nullptr) << "JACK is not among the audio device types";
    jack->scanForDevices();
    EXPECT_TRUE (jack->getDeviceNames (true).contains ("system"));
    EXPECT_TRUE (jack->getDeviceNames (false).contains ("system"));
}

TEST_F (StandaloneWithJack, RunsAsAClientWithAnInputAndAnOutputPortPerChannel)
{
    const auto inputs = tone->portsOf (standaloneClient.toStdString(), JackPortIsInput);
    const auto outputs = tone->portsOf (standaloneClient.toStdString(), JackPortIsOutput);

    EXPECT_EQ (inputs, (std::vector<std::string> { "velorina:in_1", "velorina:in_2" }));
    EXPECT_EQ (outputs, (std::vector<std::string> { "velorina:out_1", "velorina:out_2" }));

    for (const auto& port : inputs)
        EXPECT_TRUE (tone->isAudioPort (port)) << port;
    for (const auto& port : outputs)
        EXPECT_TRUE (tone->isAudioPort (port)) << port;
}

TEST_F (StandaloneWithJack, SaturatesAToneSentThroughIt)
{
    ASSERT_EQ (tone->sampleRate(), sampleRate);

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto number = std::to_string (channel + 1);
        ASSERT_TRUE (tone->connect (tone->outputPort (channel), "velorina:in_" + number));
        ASSERT_TRUE (tone->connect ("velorina:out_" + number, tone->inputPort (channel)));
    }

    // The Standalone's ports exist before it runs: on a busy machine its first output may be
    // silence, so the tone is recorded again until it comes through.
    std::this_thread::sleep_for (std::chrono::milliseconds (settlingMilliseconds));
    std::vector<std::optional<Harmonics>> received;

    for (int attempt = 0; attempt < recordingAttempts; ++attempt)
    {
        tone->startRecording();
        ASSERT_TRUE (tone->waitForRecording (10000)) << "the JACK server stopped running its clients";

        received.clear();
        for (int channel = 0; channel < channels; ++channel)
            received.push_back (receivedHarmonics (tone->recorded (channel)));

        if (std::all_of (received.begin(), received.end(), [] (const auto& harmonics) { return harmonics.has_value(); }))
            break;
    }

    const auto expected = expectedHarmonics (*state);
    EXPECT_LT (expected.thirdBelowFundamentalDb, 0.0);
    EXPECT_GT (expected.thirdBelowFundamentalDb, -30.0) << "the settings do not saturate the tone clearly";

    for (int channel = 0; channel < channels; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel + 1));
        const auto& harmonics = received[(size_t) channel];
        ASSERT_TRUE (harmonics.has_value()) << "in " << recordingAttempts << " recordings the output stayed mostly silent";
        EXPECT_NEAR (harmonics->fundamentalDb, expected.fundamentalDb, 0.1);
        EXPECT_NEAR (harmonics->thirdBelowFundamentalDb, expected.thirdBelowFundamentalDb, 0.1);
    }
}
