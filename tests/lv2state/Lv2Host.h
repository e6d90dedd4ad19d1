#pragma once

#include "support/GoldenStates.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lv2state
{
    using GoldenStates::Signal;

    // The plug-in asks for at least 8696 bytes on each event port.
    inline constexpr size_t eventBufferBytes = 16384;

    // The properties of what a host saves: plain data that another machine can read.
    inline constexpr std::uint32_t stateFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

    // A node lilv hands over, freed at the end of its scope.
    struct Node
    {
        explicit Node (LilvNode* n) : node (n) {}
        ~Node() { lilv_node_free (node); }
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;

        LilvNode* const node;
    };

    // The local path of a file: URI, empty when it names none.
    std::string pathOf (const LilvNode* fileUri);

    // URIDs as a host hands them out: one number per URI for the host's whole life, to any thread.
    class UridMap
    {
    public:
        UridMap();

        UridMap (const UridMap&) = delete;
        UridMap& operator= (const UridMap&) = delete;

        LV2_URID map (const char* uri);
        const char* unmap (LV2_URID urid) const;

        LV2_URID_Map* getMapFeature() noexcept { return &mapFeature; }
        LV2_URID_Unmap* getUnmapFeature() noexcept { return &unmapFeature; }

    private:
        mutable std::mutex lock;
        std::map<std::string, LV2_URID> ids;
        std::deque<std::string> uris;
        LV2_URID_Map mapFeature;
        LV2_URID_Unmap unmapFeature;
    };

    // One plug-in of a bundle, described from that bundle alone: nothing else on the system is
    // loaded. Holds the features every instance is given.
    class Lv2Host
    {
    public:
        // A plain host offers no feature at all and announces no block length; it may still run
        // blocks of the given length.
        enum class Features
        {
            offered,
            none
        };

        Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, int maximumBlockSize,
                 Features features = Features::offered);
        ~Lv2Host();

        Lv2Host (const Lv2Host&) = delete;
        Lv2Host& operator= (const Lv2Host&) = delete;

        // Null when the bundle describes no plug-in of that URI.
        const LilvPlugin* getPlugin() const noexcept { return plugin; }
        std::string getPluginUri() const;

        // The URI of the parameter with the plug-in's ID, when the plug-in lists it as writable.
        std::optional<std::string> parameterUri (const std::string& id) const;
        std::optional<float> defaultValueOf (const std::string& parameterUri) const;

        // The number the bundle gives the subject's predicate, when it gives one.
        std::optional<float> numberOf (const std::string& subjectUri, const char* predicateUri) const;

        LilvWorld* getWorld() const noexcept { return world; }
        UridMap& getUrids() noexcept { return urids; }
        const LV2_Feature* const* getFeatures() const noexcept { return featureList.data(); }

        const double sampleRate;
        const int maximumBlockSize;

    private:
        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        UridMap urids;

        std::int32_t blockLengthOption;
        std::vector<LV2_Options_Option> options;
        LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedBlockLengthFeature;
        std::vector<const LV2_Feature*> featureList;
    };

    // One instance as a host runs it: its ports on buffers of the host's, parameters set and read
    // through its control ports or as patch messages on its event ports, its state saved and
    // restored through lilv (with the control ports' values). Active for its whole life, or
    // activated and deactivated by the caller.
    class Lv2Instance
    {
    public:
        // In place, each output port shares its buffer with the input port of its channel.
        enum class Buffers
        {
            separate,
            inPlace
        };

        enum class Activation
        {
            forItsLife,
            byCaller
        };

        // Ports marked lv2:connectionOptional left unconnected, as a plain host leaves them.
        enum class OptionalPorts
        {
            connected,
            unconnected
        };

        explicit Lv2Instance (Lv2Host& host, Buffers buffers = Buffers::separate, Activation activation = Activation::forItsLife,
                              OptionalPorts optionalPorts = OptionalPorts::connected);
        ~Lv2Instance();

        Lv2Instance (const Lv2Instance&) = delete;
        Lv2Instance& operator= (const Lv2Instance&) = delete;

        bool isValid() const noexcept { return instance != nullptr; }
        LilvInstance* getInstance() const noexcept { return instance; }

        // For Activation::byCaller; the instance is deactivated, if active, before it is freed.
        void activate();
        void deactivate();

        // Sent with the next run, in the parameter's own units.
        void setParameter (const std::string& parameterUri, float value);

        // The value of the control input port with the symbol, for the next run; false when the
        // plug-in has no such port.
        bool setControl (const std::string& symbol, float value);
        std::optional<float> controlValue (const std::string& symbol) const;

        // What the host knows of a parameter: its default until the plug-in reports a value.
        float parameterValue (const std::string& parameterUri) const;

        // Forgets what the plug-in reported and asks it, with the next run, for every value.
        void requestParameters();
        void forgetReportedParameters() { reportedParameters.clear(); }
        size_t numReportedParameters() const noexcept { return reportedParameters.size(); }

        // Runs the input through in blocks of at most the host's maximum length.
        Signal render (const Signal& input);

        // Runs the input through in runs whose lengths cycle through the given ones (a 0 is a run
        // of no samples); with movingBuffers every run hands the plug-in other buffers than the
        // one before, connected just before it.
        Signal render (const Signal& input, const std::vector<int>& runLengths, bool movingBuffers = false);

        // The value the plug-in left in its output control port with the symbol after the last run.
        std::optional<float> outputValue (const std::string& symbol) const;

        // The plug-in's own restore, given one property as a host's state holds it; its answer.
        LV2_State_Status restoreProperty (const std::string& keyUri, const std::vector<char>& value, const std::string& typeUri);

        // Saves the state as a host saves it, into a Turtle file of the folder whose subject is the
        // file itself (<>), so that it can be moved; lilv adds the folder's manifest.
        bool saveState (const std::string& folder, const std::string& fileName);

        bool restoreState (const std::string& path);

    private:
        struct ControlPort
        {
            std::string symbol;
            float value;
        };

        // The host's buffers for the audio ports, one per port (an output's is its input's in
        // place), and a second set to move to.
        struct AudioBuffers
        {
            std::deque<std::vector<float>> storage;
            std::vector<std::vector<float>*> inputs, outputs;
        };

        void makeAudioBuffers (AudioBuffers& buffers, Buffers layout);
        void connectAudio (AudioBuffers& buffers);
        void run (std::uint32_t numSamples);
        void writePendingParameters();
        void readReportedParameters();

        static const void* portValue (const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type);
        static void setPortValue (const char* symbol, void* userData, const void* value, std::uint32_t size, std::uint32_t type);

        Lv2Host& host;
        LilvInstance* instance = nullptr;
        bool active = false;

        std::vector<std::uint32_t> audioInputPorts, audioOutputPorts;
        AudioBuffers audioBuffers, movedAudioBuffers;

        // Atom sequences are 8-byte aligned.
        std::vector<std::uint64_t> eventsIn, eventsOut;
        std::deque<ControlPort> controlInputs, controlOutputs;

        std::vector<std::pair<std::string, float>> pendingParameters;
        bool parametersRequested = false;
        std::map<std::string, float> reportedParameters;
    };
}
