#pragma once

#include <pluginterfaces/base/funknown.h>

#include <atomic>

namespace vst3check
{
    // Reference counting for the host's side of the interfaces. The plug-in may keep and release
    // any object it is handed, so each one lives on the heap, is held through Steinberg::IPtr and
    // deletes itself with its last reference.
    template <class... Interfaces>
    class ComObject : public Interfaces...
    {
    public:
        ComObject() = default;
        virtual ~ComObject() = default;

        ComObject (const ComObject&) = delete;
        ComObject& operator= (const ComObject&) = delete;

        Steinberg::uint32 PLUGIN_API addRef() override
        {
            return ++referenceCount;
        }

        Steinberg::uint32 PLUGIN_API release() override
        {
            const auto remaining = --referenceCount;

            if (remaining == 0)
                delete this;

            return remaining;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override
        {
            auto* found = Steinberg::FUnknownPrivate::iidEqual (interfaceId, Steinberg::FUnknown::iid) ? find<Interfaces...> (nullptr)
                                                                                                       : find<Interfaces...> (interfaceId);
            if (found == nullptr)
            {
                *object = nullptr;
                return Steinberg::kNoInterface;
            }

            addRef();
            *object = found;
            return Steinberg::kResultOk;
        }

    private:
        // The interface with that ID; the first interface when the ID is null (asked for FUnknown).
        template <class Interface, class... Rest>
        void* find (const Steinberg::TUID interfaceId)
        {
            if (interfaceId == nullptr || Steinberg::FUnknownPrivate::iidEqual (interfaceId, Interface::iid))
                return static_cast<Interface*> (this);

            if constexpr (sizeof...(Rest) > 0)
                return find<Rest...> (interfaceId);
            else
                return nullptr;
        }

        std::atomic<Steinberg::uint32> referenceCount { 1 };
    };

    // Asks an object for another of its interfaces, as a host does; empty when it has none.
    template <class Interface>
    Steinberg::IPtr<Interface> queryInterfaceOf (Steinberg::FUnknown* object)
    {
        void* found = nullptr;

        if (object == nullptr || object->queryInterface (Interface::iid, &found) != Steinberg::kResultOk || found == nullptr)
            return {};

        return Steinberg::owned (static_cast<Interface*> (found));
    }
}
