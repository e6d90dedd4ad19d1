#pragma once

#include <atomic>

// A new oversampling factor is put in the audio path in steps, so that a host playing in real time
// hears no block torn between two oversamplers. The switch counts ticks of the processor's timer
// from the change: the oversampler leaves the audio path, the new one is selected a few ticks
// later, and it comes back once that is surely over. A new change restarts the count. While a host
// renders faster than real time the ticks are counted in audio instead (tickForAudio), so that a
// render never depends on how fast the machine is; and a switch can be completed at once while no
// audio runs. The listener, the timer and the audio thread may each be another thread, so each
// value is shared whole, with relaxed access.
class OversamplingSwitch
{
public:
    // The choice is the processor's; the switch reads it when the oversampler returns to the path.
    explicit OversamplingSwitch (std::atomic<float>& oversamplingChoice) noexcept;

    // A new choice from the parameter: it takes effect at once if it needs no oversampler, and the
    // count starts again from nothing.
    void restart (float newChoice) noexcept;

    // One tick of the timer; true on the tick at which the new oversampler must be selected.
    bool tick() noexcept;

    // The ticks that this many samples of audio last, a tick for every samplesPerTick; true when
    // the selecting tick was among them.
    bool tickForAudio (int numSamples, int samplesPerTick) noexcept;

    // Ends a running sequence as its last step does, for a caller that has just put the
    // oversampler of the choice in the path.
    void complete() noexcept;

    bool isOversamplerInPath() const noexcept { return oversamplingOn.load (std::memory_order_relaxed); }
    bool isPending() const noexcept { return switchPending.load (std::memory_order_relaxed); }
    int getTickCount() const noexcept { return switchTick.load (std::memory_order_relaxed); }

    // Ticks counted from the change at which each step happens.
    static constexpr int tickLeavingPath = 4;
    static constexpr int tickRebuilding = 9;
    static constexpr int tickReturningToPath = 14;

private:
    std::atomic<float>& oversamplingChoice;
    std::atomic<bool> oversamplingOn { false };
    std::atomic<int> switchTick { 0 };

    // Audio counted towards the next tick while ticks count audio.
    std::atomic<int> samplesSinceTick { 0 };

    // Pending from the start, until the first preparation puts the choice in force.
    std::atomic<bool> switchPending { true };
};
