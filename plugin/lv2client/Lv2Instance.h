#pragma once

#include "Lv2Plugins.h"
#include "ParameterPorts.h"
#include "PatchProperties.h"
#include "PluginMessageLoop.h"
#include "PluginProcessor.h"
#include "Urids.h"
#include "host/HostSession.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <array>
#include <memory>

// One instance of either plug-in of the bundle, around one processor. It needs nothing from the
// host: with no block length announced it runs whatever the host sends in slices of its own
// longest length, prepared for in advance, so run() never allocates; with no URID map it has no
// state and no event ports. The host's calls arrive on the threads LV2 assigns them: the
// constructor, activate, deactivate and restore never run concurrently with run(). A host that
// re-activates the instance after deactivating it gets one as fresh as a new one; one that never
// deactivates pays nothing for that.
class Lv2Instance
{
public:
    Lv2Instance (const Lv2Plugins::Plugin& plugin, double sampleRate, const LV2_Feature* const* features);
    ~Lv2Instance();

    void connect (std::uint32_t port, void* data) noexcept;
    void activate();
    void deactivate() noexcept;
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    const Lv2Plugins::Plugin& getPlugin() const noexcept { return plugin; }
    VelorinaAudioProcessor& getProcessor() noexcept { return *processor; }

    // The port plug-in's control ports; nullptr for the property plug-in.
    ParameterPorts* getParameterPorts() noexcept { return parameterPorts.get(); }

    // The longest slice run() hands the processor; longer runs are cut into slices of this.
    int getSliceLength() const noexcept { return sliceLength; }

    // Runs longer than this are cut into slices, and a host that announces no block length gets
    // this; a slice of any length renders as the host's block would.
    static constexpr int longestSlice = 8192;

private:
    void processSlice (std::uint32_t start, std::uint32_t length, bool bypassed) noexcept;

    const Lv2Plugins::Plugin& plugin;
    const Urids urids;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PluginMessageLoop::OwnThread messageThread;
    std::unique_ptr<VelorinaAudioProcessor> processor;
    std::unique_ptr<HostSession> session;
    std::unique_ptr<ParameterPorts> parameterPorts;
    std::unique_ptr<PatchProperties> patchProperties;

    const double sampleRate;
    int sliceLength = longestSlice;
    bool deactivated = false;

    // What the processor was last told of the free-wheeling port; it starts in real time.
    bool freeWheeling = false;
    juce::AudioBuffer<float> slice;
    std::array<const float*, Lv2Plugins::numChannels> inputs {};
    std::array<float*, Lv2Plugins::numChannels> outputs {};
    float* latencyPort = nullptr;
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;

    // The keys of the state; 0 without a URID map, when there is no state.
    const LV2_URID stateKey, savedWithPortsKey, programKey;

    JUCE_DECLARE_NON_COPYABLE (Lv2Instance)
};
