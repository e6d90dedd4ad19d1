#include "Lv2Instance.h"
#include "HostFeatures.h"
#include "BlockLength.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <lv2/options/options.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    // What the host's state says besides the processor's own: the port plug-in was saved beside its
    // port values (ParameterPorts.h says what follows from that).
    constexpr const char* savedWithPortsSuffix = ":savedWithPortValues";

    // Release 1.0's manifest listed its one program as a preset; a session may restore it.
    constexpr const char* programKeySuffix = ":Program";

    constexpr std::uint32_t portableState = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

    // A host sending a frame or two a run would otherwise pay a call of memcpy for each port.
    constexpr std::uint32_t longestRunCopiedOneByOne = 4;

    void copySamples (float* destination, const float* source, std::uint32_t numSamples) noexcept
    {
        if (numSamples > longestRunCopiedOneByOne)
        {
            std::memcpy (destination, source, sizeof (float) * numSamples);
            return;
        }

        for (std::uint32_t i = 0; i < numSamples; ++i)
            destination[i] = source[i];
    }

    std::unique_ptr<VelorinaAudioProcessor> makeProcessor()
    {
        auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_LV2);
        return std::unique_ptr<VelorinaAudioProcessor> (dynamic_cast<VelorinaAudioProcessor*> (processor.release()));
    }

    // The processor's state as JUCE writes it in base64: its length in bytes, a dot, and exactly as
    // many characters of JUCE's alphabet as that length takes. Anything else is refused before a
    // byte is allocated for it.
    bool decodeState (const char* text, size_t maximumLength, juce::MemoryBlock& state)
    {
        static constexpr std::string_view alphabet ("+.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        constexpr size_t longestState = 1 << 20;
        const std::string_view whole (text, strnlen (text, maximumLength));
        const auto dot = whole.find ('.');

        if (dot == 0 || dot == std::string_view::npos || dot > std::to_string (longestState).size())
            return false;

        const auto length = whole.substr (0, dot);
        const auto encoded = whole.substr (dot + 1);

        if (length.find_first_not_of ("0123456789") != std::string_view::npos || encoded.find_first_not_of (alphabet) != std::string_view::npos)
            return false;

        const auto numBytes = static_cast<size_t> (std::stoul (std::string (length)));
        return numBytes <= longestState && encoded.size() == (numBytes * 8 + 5) / 6 && state.fromBase64Encoding (juce::String (whole.data(), whole.size()));
    }

    int sliceLengthFor (const LV2_Options_Option* options, const Urids& urids)
    {
        const auto announced = BlockLength::announced (options, urids).value_or (Lv2Instance::longestSlice);
        return static_cast<int> (juce::jlimit<std::int64_t> (1, Lv2Instance::longestSlice, announced));
    }
}

Lv2Instance::Lv2Instance (const Lv2Plugins::Plugin& pluginToRun, double rate, const LV2_Feature* const* features)
    : plugin (pluginToRun),
      urids (findHostFeature<const LV2_URID_Map*> (features, LV2_URID__map)),
      processor (makeProcessor()),
      session (std::make_unique<HostSession> (*processor)),
      sampleRate (rate),
      sliceLength (sliceLengthFor (findHostFeature<const LV2_Options_Option*> (features, LV2_OPTIONS__options), urids)),
      stateKey (urids.mapUri (Lv2Plugins::stateKeyUri())),
      savedWithPortsKey (urids.mapUri ((juce::String (plugin.uri) + savedWithPortsSuffix).toRawUTF8())),
      programKey (urids.mapUri ((juce::String (Lv2Plugins::propertyPlugin().uri) + programKeySuffix).toRawUTF8()))
{
    session->prepare (sampleRate, sliceLength);
    slice.setSize (Lv2Plugins::numChannels, sliceLength);

    if (plugin.parametersAsProperties)
        patchProperties = std::make_unique<PatchProperties> (*processor, plugin.uri, urids);
    else
        parameterPorts = std::make_unique<ParameterPorts> (*processor);
}

Lv2Instance::~Lv2Instance()
{
    patchProperties.reset();
    parameterPorts.reset();

    // The processor's timers (its oversampling switch's, its parameter tree's) run on the message
    // thread, while hosts free an instance on a thread of their own: the processor goes on the
    // message thread, where none of its timers can be running. That may happen only after this
    // returns, when the host's UI thread drives the messages.
    PluginMessageLoop::runOnMessageThread ([hostSession = session.release(), processorToDelete = processor.release()] {
        delete hostSession;
        delete processorToDelete;
    });
}

void Lv2Instance::connect (std::uint32_t index, void* data) noexcept
{
    if (index >= plugin.ports.size())
        return;

    const auto port = plugin.ports[index];

    switch (port.kind)
    {
        case Lv2Plugins::PortKind::audioInput: inputs[(size_t) port.number] = static_cast<const float*> (data); break;
        case Lv2Plugins::PortKind::audioOutput: outputs[(size_t) port.number] = static_cast<float*> (data); break;
        case Lv2Plugins::PortKind::control: parameterPorts->connect (port.number, static_cast<const float*> (data)); break;
        case Lv2Plugins::PortKind::eventInput: patchProperties->connectInput (data); break;
        case Lv2Plugins::PortKind::eventOutput: patchProperties->connectOutput (data); break;
        case Lv2Plugins::PortKind::latency: latencyPort = static_cast<float*> (data); break;
        case Lv2Plugins::PortKind::freeWheeling: freeWheelingPort = static_cast<const float*> (data); break;
        case Lv2Plugins::PortKind::enabled: enabledPort = static_cast<const float*> (data); break;
    }
}

void Lv2Instance::activate()
{
    // The instance was prepared when it was made. After a deactivation it forgets its history, as
    // a new instance would: the filters, the oversamplers, the bypass delay, the meters and any
    // switch running start afresh, and the latency is told again. Either way the oversampling
    // chosen before the first run, or in it, is in force from that run on.
    if (std::exchange (deactivated, false))
        session->prepare (sampleRate, sliceLength);
}

void Lv2Instance::deactivate() noexcept
{
    deactivated = true;
}

void Lv2Instance::run (std::uint32_t numSamples) noexcept
{
    if (parameterPorts != nullptr)
        parameterPorts->takeHostValues();

    if (patchProperties != nullptr)
        patchProperties->takeHostMessages();

    // The processor hears of the free-wheeling port only when it changes.
    if (freeWheelingPort != nullptr && (*freeWheelingPort > 0.0f) != freeWheeling)
    {
        freeWheeling = ! freeWheeling;
        session->setNonRealtime (freeWheeling);
    }

    // An unconnected bypass means enabled; any value above 0 does too.
    const auto bypassed = enabledPort != nullptr && ! (*enabledPort > 0.0f);

    for (std::uint32_t start = 0; start < numSamples; start += (std::uint32_t) sliceLength)
        processSlice (start, juce::jmin ((std::uint32_t) sliceLength, numSamples - start), bypassed);

    if (latencyPort != nullptr)
        *latencyPort = static_cast<float> (processor->getLatencyInForce());

    if (patchProperties != nullptr)
        patchProperties->reportChanges();
}

void Lv2Instance::processSlice (std::uint32_t start, std::uint32_t length, bool bypassed) noexcept
{
    // The processor works in place, and hosts may hand the same buffer for an input and an output:
    // both inputs are copied in before any output is written.
    const auto numSamples = static_cast<int> (length);
    slice.setSize (Lv2Plugins::numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < Lv2Plugins::numChannels; ++channel)
    {
        if (auto* input = inputs[(size_t) channel])
            copySamples (slice.getWritePointer (channel), input + start, length);
        else
            slice.clear (channel, 0, numSamples);
    }

    session->process (slice, bypassed);

    for (int channel = 0; channel < Lv2Plugins::numChannels; ++channel)
        if (auto* output = outputs[(size_t) channel])
            copySamples (output + start, slice.getReadPointer (channel), length);
}

LV2_State_Status Lv2Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (! urids.isMapped())
        return LV2_STATE_ERR_NO_FEATURE;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto text = state.toBase64Encoding();
    const auto status = store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids.atomString, portableState);

    // Only while every port holds the value in force does the host's restore of its port values
    // with this state give the same sound; after a state of release 1.0 they may not yet.
    if (status != LV2_STATE_SUCCESS || parameterPorts == nullptr || ! parameterPorts->portsHoldValuesInForce())
        return status;

    const std::int32_t yes = 1;
    return store (handle, savedWithPortsKey, &yes, sizeof (yes), urids.atomBool, portableState);
}

LV2_State_Status Lv2Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (! urids.isMapped())
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    std::uint32_t type = 0, flags = 0;

    if (const auto* program = retrieve (handle, programKey, &size, &type, &flags); program != nullptr && type == urids.atomInt && size == sizeof (std::int32_t))
    {
        std::int32_t index = 0;
        std::memcpy (&index, program, sizeof (index));
        processor->setCurrentProgram (index);
        return LV2_STATE_SUCCESS;
    }

    const auto* data = retrieve (handle, stateKey, &size, &type, &flags);

    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;

    if (type != urids.atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    // A state the processor refuses changes nothing.
    juce::MemoryBlock state;

    if (! decodeState (static_cast<const char*> (data), size, state) || ! session->restoreState (state.getData(), (int) state.getSize()))
        return LV2_STATE_ERR_UNKNOWN;

    if (parameterPorts != nullptr)
    {
        const auto* marker = retrieve (handle, savedWithPortsKey, &size, &type, &flags);
        parameterPorts->stateRestored (marker != nullptr && type == urids.atomBool);
    }

    if (patchProperties != nullptr)
        patchProperties->stateRestored();

    return LV2_STATE_SUCCESS;
}
