#pragma once

#include "ComObject.h"

#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vst3check
{
    // The attribute list a message carries between component and controller.
    class HostAttributeList : public ComObject<Steinberg::Vst::IAttributeList>
    {
    public:
        Steinberg::tresult PLUGIN_API setInt (AttrID id, Steinberg::int64 value) override;
        Steinberg::tresult PLUGIN_API getInt (AttrID id, Steinberg::int64& value) override;
        Steinberg::tresult PLUGIN_API setFloat (AttrID id, double value) override;
        Steinberg::tresult PLUGIN_API getFloat (AttrID id, double& value) override;
        Steinberg::tresult PLUGIN_API setString (AttrID id, const Steinberg::Vst::TChar* string) override;
        Steinberg::tresult PLUGIN_API getString (AttrID id, Steinberg::Vst::TChar* string, Steinberg::uint32 sizeInBytes) override;
        Steinberg::tresult PLUGIN_API setBinary (AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
        Steinberg::tresult PLUGIN_API getBinary (AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

    private:
        using Value = std::variant<Steinberg::int64, double, std::u16string, std::vector<char>>;
        std::map<std::string, Value> values;
    };

    class HostMessage : public ComObject<Steinberg::Vst::IMessage>
    {
    public:
        Steinberg::FIDString PLUGIN_API getMessageID() override { return messageId.c_str(); }
        void PLUGIN_API setMessageID (Steinberg::FIDString id) override { messageId = id != nullptr ? id : ""; }
        Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes; }

    private:
        std::string messageId;
        Steinberg::IPtr<HostAttributeList> attributes = Steinberg::owned (new HostAttributeList());
    };

    // The host context handed to initialize(): a name, and the messages and attribute lists a
    // plug-in may ask its host to create.
    class HostApplication : public ComObject<Steinberg::Vst::IHostApplication>
    {
    public:
        Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
        Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID classId, Steinberg::TUID interfaceId, void** object) override;
    };

    // Receives the controller's edits and restart requests; they may come from any thread.
    class ComponentHandler : public ComObject<Steinberg::Vst::IComponentHandler>
    {
    public:
        Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override;
        Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
        Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override;
        Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

        // The restart flags requested since the last call, cleared by reading them. What the
        // plug-in did before asking for the restart (a new latency) is visible after this call,
        // as it is to a host that hands the request over to its own thread.
        Steinberg::int32 takeRestartFlags() { return restartFlags.exchange (0, std::memory_order_acquire); }

    private:
        std::atomic<Steinberg::int32> restartFlags { 0 };
    };
}
