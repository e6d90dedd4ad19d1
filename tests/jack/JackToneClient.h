#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

// The test's own JACK client: it plays a sine on its outputs, one per channel, and records what
// reaches its inputs once asked to. Nothing in its process callback allocates, locks or waits.
class JackToneClient
{
public:
    JackToneClient (const std::string& serverName, int channels, double frequency, float amplitude, int samplesToRecord);
    ~JackToneClient();

    bool isOpen() const noexcept { return client != nullptr; }
    double sampleRate() const;

    // Full names of the ports of another client ("velorina:in_1"), with the given JACK port flags.
    std::vector<std::string> portsOf (const std::string& clientName, unsigned long flags) const;
    bool isAudioPort (const std::string& portName) const;

    std::string outputPort (int channel) const;
    std::string inputPort (int channel) const;
    bool connect (const std::string& source, const std::string& destination);

    // The playback latency another client reports on one of its output ports, in frames.
    int playbackLatencyOf (const std::string& portName) const;

    // Starts a recording anew (the process callback takes the request at its next cycle).
    void startRecording() noexcept { recordingRequests.fetch_add (1); }
    bool waitForRecording (int timeoutMilliseconds) const;
    const std::vector<float>& recorded (int channel) const { return recordings[(size_t) channel]; }

private:
    static int process (jack_nframes_t frames, void* self);
    void play (jack_nframes_t frames) noexcept;
    void record (jack_nframes_t frames) noexcept;

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> outputs, inputs;
    std::vector<std::vector<float>> recordings;
    double phaseIncrement = 0.0;
    double phase = 0.0;
    float amplitude;
    std::atomic<int> recordingRequests { 0 }, servedRequests { 0 };
    std::atomic<size_t> recordedSamples { 0 };
};
