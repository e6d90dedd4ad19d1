#include "Lv2Instance.h"
#include "PluginProcessor.h"
#include "state/ParameterIDs.h"

#include <benchmark/benchmark.h>

#include <lv2/atom/atom.h>

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

// What the host's lifecycle calls cost the thread that makes them, timed on that thread one call an
// iteration: a state restore through the LV2 client between two runs (the state at X16 and at X4 in
// turn), the oversampling switch's selecting tick on the message thread, and a preparation for a
// block length (the argument), a new instance's first and one again.
namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void setParameter (VelorinaAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    template <typename Call>
    void timeOnce (benchmark::State& state, Call&& call)
    {
        const auto start = Clock::now();
        call();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
    }

    // A host's URID map and the properties of one saved state.
    struct Host
    {
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = static_cast<Host*> (handle)->ids;
            return ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1)).first->second;
        }

        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map mapFeature { this, map };
        LV2_Feature feature { LV2_URID__map, &mapFeature };
        const LV2_Feature* features[2] { &feature, nullptr };
    };

    struct SavedState
    {
        std::map<LV2_URID, std::pair<std::vector<char>, LV2_URID>> properties;

        static LV2_State_Status store (LV2_State_Handle handle, LV2_URID key, const void* value, size_t size, LV2_URID type, std::uint32_t)
        {
            const auto* bytes = static_cast<const char*> (value);
            static_cast<SavedState*> (handle)->properties[key] = { std::vector<char> (bytes, bytes + size), type };
            return LV2_STATE_SUCCESS;
        }

        static const void* retrieve (LV2_State_Handle handle, LV2_URID key, size_t* size, LV2_URID* type, std::uint32_t* flags)
        {
            auto& properties = static_cast<SavedState*> (handle)->properties;
            const auto found = properties.find (key);

            if (found == properties.end())
                return nullptr;

            *size = found->second.first.size();
            *type = found->second.second;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found->second.first.data();
        }
    };
}

static void BM_Lv2StateRestore (benchmark::State& state)
{
    // One instance for the whole run: the client's message thread ends with its last instance, and
    // while the benchmarks' own JUCE initialiser keeps the message manager, no later one gets it.
    static Host host;
    static auto& instance = *new Lv2Instance (Lv2Plugins::portPlugin(), sampleRate, host.features);
    instance.activate();
    std::deque<SavedState> saved;

    for (auto choice : { 4.0f, 2.0f })
    {
        setParameter (instance.getProcessor(), ParameterIDs::oversampling, choice);
        instance.save (SavedState::store, &saved.emplace_back());
        instance.run (blockSize);
    }

    size_t iteration = 0;

    for (auto _ : state)
    {
        timeOnce (state, [&] { instance.restore (SavedState::retrieve, &saved[iteration++ % saved.size()]); });
        instance.run (blockSize);
    }
}
BENCHMARK (BM_Lv2StateRestore)->UseManualTime()->Unit (benchmark::kMicrosecond);

static void BM_SwitchSelectingTick (benchmark::State& state)
{
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    block.clear();
    processor.processBlock (block, midi);

    int iteration = 0;

    for (auto _ : state)
    {
        setParameter (processor, ParameterIDs::oversampling, iteration++ % 2 == 0 ? 4.0f : 2.0f);

        for (int tick = 1; tick < 10; ++tick)
            processor.timerCallback();

        timeOnce (state, [&] { processor.timerCallback(); });

        // The audio thread takes what the tick asked for; the sequence runs to its end.
        processor.processBlock (block, midi);

        for (int tick = 10; tick < 15; ++tick)
            processor.timerCallback();
    }
}
BENCHMARK (BM_SwitchSelectingTick)->UseManualTime()->Unit (benchmark::kMicrosecond);

// A host's first activation of an instance, and each one after it.
static void BM_FirstPreparation (benchmark::State& state)
{
    const auto maximumBlock = static_cast<int> (state.range (0));

    for (auto _ : state)
    {
        VelorinaAudioProcessor processor;
        timeOnce (state, [&] { processor.prepareToPlay (sampleRate, maximumBlock); });
    }
}
BENCHMARK (BM_FirstPreparation)->Arg (512)->Arg (8192)->UseManualTime()->Unit (benchmark::kMicrosecond);

static void BM_Preparation (benchmark::State& state)
{
    VelorinaAudioProcessor processor;
    const auto maximumBlock = static_cast<int> (state.range (0));

    for (auto _ : state)
        timeOnce (state, [&] { processor.prepareToPlay (sampleRate, maximumBlock); });
}
BENCHMARK (BM_Preparation)->Arg (512)->Arg (8192)->UseManualTime()->Unit (benchmark::kMicrosecond);
