/*
 * Plays a sine into a named JACK server and captures what comes back on its inputs. The
 * constructor sizes the buffers, registers the ports and activates the client; from then on JACK
 * calls process(), which plays and then records in each cycle. The two sides coordinate through
 * atomics: startRecording() raises a request number, record() takes it up, and waitForRecording()
 * polls until the buffers are full. Read recorded() only after that wait has returned true.
 */
#include "JackToneClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    constexpr double twoPi = 6.283185307179586;
}

JackToneClient::JackToneClient (const std::string& serverName, int channels, double frequency, float toneAmplitude, int samplesToRecord)
    : recordings ((size_t) channels, std::vector<float> ((size_t) samplesToRecord)),
      amplitude (toneAmplitude)
{
    jack_status_t status {};
    // JackNoStartServer makes the open fail instead of launching a server, and JackServerName
    // makes JACK read the extra serverName argument.
    client = jack_client_open ("velorina-test", static_cast<jack_options_t> (JackNoStartServer | JackServerName),
                               &status, serverName.c_str());

    if (client == nullptr)
        return;

    phaseIncrement = twoPi * frequency / sampleRate();

    for (int channel = 1; channel <= channels; ++channel)
    {
        outputs.push_back (jack_port_register (client, ("tone_" + std::to_string (channel)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        inputs.push_back (jack_port_register (client, ("capture_" + std::to_string (channel)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    // Set before activation, with ports and buffers complete, because cycles may begin as soon as
    // the client is active.
    jack_set_process_callback (client, process, this);

    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        // Null makes isOpen() false and keeps the destructor from closing the client again.
        client = nullptr;
    }
}

JackToneClient::~JackToneClient()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

double JackToneClient::sampleRate() const
{
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

std::vector<std::string> JackToneClient::portsOf (const std::string& clientName, unsigned long flags) const
{
    std::vector<std::string> names;
    // JACK takes a regular expression: the anchor and the colon keep out clients whose names
    // merely contain this one.
    const auto pattern = "^" + clientName + ":";

    if (const char** ports = jack_get_ports (client, pattern.c_str(), nullptr, flags))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.emplace_back (*port);

        jack_free (ports);
    }

    return names;
}

bool JackToneClient::isAudioPort (const std::string& portName) const
{
    auto* port = jack_port_by_name (client, portName.c_str());
    return port != nullptr && std::string (jack_port_type (port)) == JACK_DEFAULT_AUDIO_TYPE;
}

std::string JackToneClient::outputPort (int channel) const
{
    return jack_port_name (outputs[(size_t) channel]);
}

std::string JackToneClient::inputPort (int channel) const
{
    return jack_port_name (inputs[(size_t) channel]);
}

int JackToneClient::playbackLatencyOf (const std::string& portName) const
{
    auto* port = jack_port_by_name (client, portName.c_str());

    if (port == nullptr)
        return -1;

    jack_latency_range_t range {};
    jack_port_get_latency_range (port, JackPlaybackLatency, &range);
    return (int) range.max;
}

bool JackToneClient::connect (const std::string& source, const std::string& destination)
{
    return jack_connect (client, source.c_str(), destination.c_str()) == 0;
}

bool JackToneClient::waitForRecording (int timeoutMilliseconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

    // Both tests are needed: until the request is served, a full count still belongs to the
    // previous recording.
    while (servedRequests.load() != recordingRequests.load() || recordedSamples.load() < recordings.front().size())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return true;
}

int JackToneClient::process (jack_nframes_t frames, void* self)
{
    auto& tone = *static_cast<JackToneClient*> (self);
    tone.play (frames);
    tone.record (frames);
    return 0;
}

void JackToneClient::play (jack_nframes_t frames) noexcept
{
    // Every port starts from the same phase, so the channels carry identical samples and the phase
    // advances by one block, not one per channel.
    const auto start = phase;

    for (auto* port : outputs)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (port, frames));
        phase = start;

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = amplitude * (float) std::sin (phase);
            phase += phaseIncrement;
        }
    }

    // Keeps the phase small so that long runs lose no precision: 256 frames of 1000 Hz at 48000 Hz
    // are 5.33 turns, leaving 2.09 radians.
    phase = std::fmod (phase, twoPi);
}

void JackToneClient::record (jack_nframes_t frames) noexcept
{
    // Only this thread writes the count: a new request starts it again from zero.
    if (const auto requests = recordingRequests.load (std::memory_order_relaxed); requests != servedRequests.load (std::memory_order_relaxed))
    {
        recordedSamples.store (0, std::memory_order_relaxed);
        // Released after the reset, so a waiter that sees the new request number cannot still see
        // the old full count.
        servedRequests.store (requests, std::memory_order_release);
    }

    const auto done = recordedSamples.load (std::memory_order_relaxed);
    const auto capacity = recordings.front().size();

    if (servedRequests.load (std::memory_order_relaxed) == 0 || done >= capacity)
        return;

    // The last block is cut to fit: with 768 of 1000 samples done, a block of 256 frames adds 232.
    const auto count = std::min ((size_t) frames, capacity - done);

    for (size_t channel = 0; channel < inputs.size(); ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[channel], frames));
        std::copy (in, in + count, recordings[channel].begin() + (std::ptrdiff_t) done);
    }

    // Published after the copy, so whoever reads the full count also sees the samples.
    recordedSamples.store (done + count, std::memory_order_release);
}
