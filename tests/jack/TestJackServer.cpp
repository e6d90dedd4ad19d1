/*
 * Sets up a private JACK server for a test: useServer() prepares the environment, start() launches
 * the server on the dummy driver, and openTone() connects a tone client to it. Call useServer()
 * first, since spawned programs inherit the environment as it is when they start.
 */
#include "TestJackServer.h"

#include "support/ToneHarmonics.h"

#include <cstdlib>

namespace TestJackServer
{
    using namespace ToneHarmonics::Tone;

    void useServer (const std::string& serverName)
    {
        ::setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
    }

    std::unique_ptr<SpawnedProcess> start (const std::string& jackd, const std::string& serverName,
                                           const std::vector<std::string>& driverOptions, const juce::File& log)
    {
        // Options before "-d dummy" go to the server and those after it to the driver, so
        // driverOptions must come last.
        std::vector<std::string> arguments { jackd, "--no-realtime", "--sync", "--timeout", "5000", "--name", serverName, "-d", "dummy",
                                             "--rate", std::to_string (sampleRate), "--period", std::to_string (periodFrames) };
        arguments.insert (arguments.end(), driverOptions.begin(), driverOptions.end());
        return std::make_unique<SpawnedProcess> (arguments, log);
    }

    std::unique_ptr<JackToneClient> openTone (const std::string& serverName, SpawnedProcess& jackd)
    {
        std::unique_ptr<JackToneClient> tone;

        ToneHarmonics::waitUntil ([&] {
            tone = std::make_unique<JackToneClient> (serverName, channels, frequency, amplitude, analysedSamples);
            // A failed open is retried with a new client, as the server needs time to come up, but
            // a dead server ends the wait early. The result may therefore be a client that is not
            // open, so callers check isOpen().
            return tone->isOpen() || ! jackd.isRunning();
        },
                                  startLimitMilliseconds);

        return tone;
    }
}
