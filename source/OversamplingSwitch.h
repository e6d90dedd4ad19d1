#pragma once

#include <atomic>

// A new oversampling factor needs a rebuilt oversampler, which no block may run while it is
// rebuilt. The switch counts ticks of the processor's timer from the change: the oversampler leaves
// the audio path, is rebuilt a few ticks later, and comes back once the rebuild is surely over. A
// new change restarts the count. The listener and the timer may run on different threads, so each
// value is shared whole, with relaxed access.
class OversamplingSwitch
{
public:
    // The choice is the processor's; the switch reads it when the oversampler returns to the path.
    explicit OversamplingSwitch (std::atomic<float>& oversamplingChoice) noexcept;

    // A new choice from the parameter: it takes effect at once if it needs no oversampler, and the
    // count starts again from nothing.
    void restart (float newChoice) noexcept;

    // One tick of the timer; true on the tick at which the oversampler must be rebuilt.
    bool tick() noexcept;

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

    // A new processor runs the sequence once after its first preparation.
    std::atomic<bool> switchPending { true };
};
