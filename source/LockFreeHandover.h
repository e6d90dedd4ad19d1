#pragma once

#include <atomic>
#include <memory>

// Hands an object built off the audio thread to the audio thread without a lock: the builder offers
// it, the audio thread receives it at the start of a block, swaps its contents with the parts in use
// and so gives back the replaced parts, which the builder frees later. The audio thread never
// allocates, frees or waits here; it only exchanges two pointers.
//
// Every step is one atomic exchange, so the builder's side may run on more than one thread (the
// switch's timer and a host's preparation). The pointers carry the objects' contents across with
// acquire and release ordering.
template <typename Parts>
class LockFreeHandover
{
public:
    LockFreeHandover() = default;

    ~LockFreeHandover()
    {
        withdraw();
        freeReturned();
    }

    // Offers new parts in place of any offer not yet received. Frees what came back first, so that
    // the audio thread has room to give back what the new parts replace.
    void offer (std::unique_ptr<Parts> parts)
    {
        freeReturned();
        delete offered.exchange (parts.release(), std::memory_order_acq_rel);
    }

    // Drops an offer not yet received.
    void withdraw()
    {
        delete offered.exchange (nullptr, std::memory_order_acq_rel);
    }

    void freeReturned()
    {
        delete returned.exchange (nullptr, std::memory_order_acquire);
    }

    // On the audio thread: when parts are offered, calls swapIn (parts), which must exchange their
    // contents with those in use, and gives the parts back; true when it did. An offer waits while
    // the parts given back last have not been freed yet.
    template <typename SwapIn>
    bool receive (SwapIn&& swapIn) noexcept
    {
        if (returned.load (std::memory_order_relaxed) != nullptr)
            return false;

        auto* parts = offered.exchange (nullptr, std::memory_order_acq_rel);

        if (parts == nullptr)
            return false;

        swapIn (*parts);
        returned.store (parts, std::memory_order_release);
        return true;
    }

private:
    std::atomic<Parts*> offered { nullptr }, returned { nullptr };

    LockFreeHandover (const LockFreeHandover&) = delete;
    LockFreeHandover& operator= (const LockFreeHandover&) = delete;
};
