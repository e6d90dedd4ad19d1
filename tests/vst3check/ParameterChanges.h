/*
 * Declares a two-level container for automation: a list that owns one queue per parameter, and
 * queues that hold sample offsets with their values. Both levels are filled by appending and read
 * by index.
 */
#pragma once

#include "ComObject.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <utility>
#include <vector>

namespace vst3check
{
    // One parameter's points within a block.
    class ParamValueQueue : public ComObject<Steinberg::Vst::IParamValueQueue>
    {
    public:
        explicit ParamValueQueue (Steinberg::Vst::ParamID idToUse) : id (idToUse) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32> (points.size()); }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override;

    private:
        // Constant because addParameterData finds queues by it.
        const Steinberg::Vst::ParamID id;
        // Sample offset first, then the value.
        std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
    };

    // The parameter changes of one process call, in either direction.
    class ParameterChanges : public ComObject<Steinberg::Vst::IParameterChanges>
    {
    public:
        Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32> (queues.size()); }
        // Null for an index out of range; otherwise the pointer is borrowed and the list keeps its
        // reference.
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

        // A host's automation: the parameter takes the value at the block's first sample.
        void set (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalisedValue);

    private:
        // The queues live outside the vector, so a pointer handed out earlier stays valid when
        // another parameter is added.
        std::vector<Steinberg::IPtr<ParamValueQueue>> queues;
    };
}
