#pragma once

#include "JackToneClient.h"
#include "SpawnedProcess.h"

#include <memory>
#include <string>
#include <vector>

// A JACK server of the test's own (the dummy driver, under a name of its own) at the tone's rate and
// period, and the test's tone client on it.
namespace TestJackServer
{
    // Names the server to every JACK client of the test and of the programs it starts, none of which
    // may start a server of its own or reserve a sound card; silences libjack, since every attempt
    // to reach the server before it runs would print its failure.
    void useServer (const std::string& serverName);

    // Synchronous, with a long client time-out, so that a busy machine delays cycles instead of
    // dropping them; the driver options come after the rate and period.
    std::unique_ptr<SpawnedProcess> start (const std::string& jackd, const std::string& serverName,
                                           const std::vector<std::string>& driverOptions, const juce::File& log);

    // The tone client, once the server lets it in; a closed one when the server stopped or did not
    // let it in within the start limit.
    std::unique_ptr<JackToneClient> openTone (const std::string& serverName, SpawnedProcess& jackd);
}
