#pragma once
// The parameter changes a host hands over with an audio block: one queue of
// (sample offset, normalised value) points per parameter that changed.
// Reference counts are real, as in HostObjects.h.

#include "HostObjects.h"

#include <deque>
#include <utility>
#include <vector>

namespace host
{
class ParamValueQueue : public RefCounted<Vst::IParamValueQueue>
{
public:
  explicit ParamValueQueue(Vst::ParamID paramId = 0) : id(paramId) {}

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IParamValueQueue::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<Vst::IParamValueQueue*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
  {
    if (index < 0 || index >= getPointCount()) return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
  {
    index = getPointCount();
    points.emplace_back(sampleOffset, value);
    return kResultOk;
  }

  Vst::ParamID id;
  std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// Queues in the order they were added. A queue can be left out (null) to
// play a host that answers null for an index it counts.
class ParameterChanges : public RefCounted<Vst::IParameterChanges>
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IParameterChanges::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<Vst::IParameterChanges*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    if (index < 0 || index >= getParameterCount() || missing(index)) return nullptr;
    return &queues[static_cast<size_t>(index)];
  }
  Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
  {
    for (size_t i = 0; i < queues.size(); ++i)
      if (queues[i].id == id)
      {
        index = static_cast<int32>(i);
        return &queues[i];
      }
    index = getParameterCount();
    queues.emplace_back(id);
    return &queues.back();
  }

  // One point per queue: a value set at the start of the block.
  ParameterChanges& Set(Vst::ParamID id, Vst::ParamValue value, int32 offset = 0)
  {
    int32 index = 0;
    if (Vst::IParamValueQueue* q = addParameterData(id, index)) q->addPoint(offset, value, index);
    return *this;
  }

  std::deque<ParamValueQueue> queues;  // a deque: queues handed out stay where they are
  std::vector<int32> nullAt;  // indices answered with null

private:
  bool missing(int32 index) const
  {
    for (int32 i : nullAt)
      if (i == index) return true;
    return false;
  }
};
}  // namespace host
