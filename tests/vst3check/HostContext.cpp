/*
 * Plays the host for a plug-in under check: it stores attributes, creates messages and attribute
 * lists on request, and takes edits and restart requests. The typed attribute setters and getters
 * go through two templates, store and lookUp, which treat a null key alike and leave the value's
 * type to the variant in the map. Restart requests are only collected as flags, for
 * takeRestartFlags to pick up later.
 */
#include "HostContext.h"

#include "VstStrings.h"

#include <cstring>

namespace vst3check
{
    using namespace Steinberg;

    namespace
    {
        constexpr const char* hostName = "Velorina VST3 check";

        // The map's type is deduced because its variant is a private type of HostAttributeList
        // that a free function cannot name. An entry already under the key is replaced, even one
        // of another type.
        template <class Type, class Values>
        tresult store (Values& values, const char* id, Type&& value)
        {
            if (id == nullptr)
                return kInvalidArgument;

            values[id] = std::forward<Type> (value);
            return kResultOk;
        }

        // Null stands for a null id, an unknown key and a value of another type alike. After
        // setInt, getFloat on the same key finds nothing, as no conversion takes place.
        template <class Type, class Values>
        const Type* lookUp (const Values& values, const char* id)
        {
            if (id == nullptr)
                return nullptr;

            const auto found = values.find (id);
            return found != values.end() ? std::get_if<Type> (&found->second) : nullptr;
        }
    }

    tresult PLUGIN_API HostAttributeList::setInt (AttrID id, int64 value) { return store (values, id, value); }
    tresult PLUGIN_API HostAttributeList::setFloat (AttrID id, double value) { return store (values, id, value); }

    tresult PLUGIN_API HostAttributeList::setString (AttrID id, const Vst::TChar* string)
    {
        return string != nullptr ? store (values, id, std::u16string (reinterpret_cast<const char16_t*> (string)))
                                 : kInvalidArgument;
    }

    tresult PLUGIN_API HostAttributeList::setBinary (AttrID id, const void* data, uint32 sizeInBytes)
    {
        // Null data with a size of 0 is accepted and stored as an empty vector.
        const auto* bytes = static_cast<const char*> (data);
        return data != nullptr || sizeInBytes == 0 ? store (values, id, std::vector<char> (bytes, bytes + sizeInBytes))
                                                   : kInvalidArgument;
    }

    tresult PLUGIN_API HostAttributeList::getInt (AttrID id, int64& value)
    {
        if (const auto* found = lookUp<int64> (values, id))
        {
            value = *found;
            return kResultOk;
        }

        return kResultFalse;
    }

    tresult PLUGIN_API HostAttributeList::getFloat (AttrID id, double& value)
    {
        if (const auto* found = lookUp<double> (values, id))
        {
            value = *found;
            return kResultOk;
        }

        return kResultFalse;
    }

    tresult PLUGIN_API HostAttributeList::getString (AttrID id, Vst::TChar* string, uint32 sizeInBytes)
    {
        const auto* found = lookUp<std::u16string> (values, id);
        const auto capacity = sizeInBytes / sizeof (Vst::TChar);

        // A capacity of 0 must be turned away here, since capacity - 1 below is unsigned and would
        // wrap to a huge number.
        if (found == nullptr || string == nullptr || capacity == 0)
            return kResultFalse;

        // The size is given in bytes, the text in 16-bit units: 10 bytes hold 5 units, so at most
        // 4 are copied and the fifth is the terminator. Text that is cut short still returns
        // kResultOk.
        const auto length = std::min (found->size(), static_cast<size_t> (capacity - 1));
        std::memcpy (string, found->data(), length * sizeof (Vst::TChar));
        string[length] = 0;
        return kResultOk;
    }

    tresult PLUGIN_API HostAttributeList::getBinary (AttrID id, const void*& data, uint32& sizeInBytes)
    {
        if (const auto* found = lookUp<std::vector<char>> (values, id))
        {
            // Points into the list's own storage, so it holds only until this key is set again or
            // the list goes away.
            data = found->data();
            sizeInBytes = static_cast<uint32> (found->size());
            return kResultOk;
        }

        return kResultFalse;
    }

    //==============================================================================
    tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
    {
        copyToUtf16 (hostName, name, 128);
        return kResultOk;
    }

    tresult PLUGIN_API HostApplication::createInstance (TUID classId, TUID interfaceId, void** object)
    {
        // Both IDs must name the same interface; any other pairing ends in a null object and
        // kResultFalse.
        const auto asks = [&] (const FUID& id) {
            return FUnknownPrivate::iidEqual (classId, id) && FUnknownPrivate::iidEqual (interfaceId, id);
        };

        if (asks (Vst::IMessage::iid))
        {
            *object = static_cast<Vst::IMessage*> (new HostMessage());
            return kResultOk;
        }

        if (asks (Vst::IAttributeList::iid))
        {
            *object = static_cast<Vst::IAttributeList*> (new HostAttributeList());
            return kResultOk;
        }

        *object = nullptr;
        return kResultFalse;
    }

    //==============================================================================
    tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID) { return kResultOk; }
    tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID, Vst::ParamValue) { return kResultOk; }
    tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID) { return kResultOk; }

    tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
    {
        // Requests add up until they are read: flags 2 and then 8 come out together as 10.
        restartFlags.fetch_or (flags, std::memory_order_release);
        return kResultOk;
    }
}
