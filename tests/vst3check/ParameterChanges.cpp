/*
 * Collects parameter changes as one queue of points per parameter ID. A writer finds or creates
 * the queue by ID and appends points to it; a reader goes through queues and points by index, and
 * an index out of range is refused at both levels.
 */
#include "ParameterChanges.h"

namespace vst3check
{
    using namespace Steinberg;

    tresult PLUGIN_API ParamValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
    {
        if (index < 0 || index >= getPointCount())
            return kInvalidArgument;

        sampleOffset = points[static_cast<size_t> (index)].first;
        value = points[static_cast<size_t> (index)].second;
        return kResultOk;
    }

    tresult PLUGIN_API ParamValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
    {
        // Points stay in the order of the calls and are not sorted by offset.
        index = getPointCount();
        points.emplace_back (sampleOffset, value);
        return kResultOk;
    }

    Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
    {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t> (index)].get() : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        // An ID that has a queue gets it back, so no ID has two.
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i]->getParameterId() == id)
            {
                index = static_cast<int32> (i);
                return queues[i].get();
            }
        }

        index = getParameterCount();
        queues.push_back (owned (new ParamValueQueue (id)));
        return queues.back().get();
    }

    void ParameterChanges::set (Vst::ParamID id, Vst::ParamValue normalisedValue)
    {
        // Receives the queue's index and then the point's; neither is needed here.
        int32 index = 0;
        addParameterData (id, index)->addPoint (0, normalisedValue, index);
    }
}
