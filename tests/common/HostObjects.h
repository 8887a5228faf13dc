#pragma once
// Host-side objects a test hands to the plug-in: byte streams, a component
// handler that records what it hears, the parameter changes of a block, a
// host application. Reference counts are real so leaks and over-releases show.
// Shared by the host-level tests, the tests of the whole plug-in and the VST 3
// layer's own tests, so they include nothing above the VST 3 layer.

#include "Utf16.h"
#include "vst3/abi/vst3.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace host
{
using namespace Steinberg;

template <class... Interfaces>
class RefCounted : public Interfaces...
{
public:
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }  // stack-owned: never deleted
  std::atomic<uint32> refs{1};

protected:
  // queryInterface of an object that answers one interface besides FUnknown.
  template <class Interface>
  tresult AnswerOnly(const TUID iid, void** obj)
  {
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
};

// A byte stream with one position. Like broken files, full disks and odd
// hosts' streams it can fail part-way, deliver fewer bytes than asked, take
// fewer bytes than given, and answer kResultOk all the same.
class MemoryStream : public RefCounted<IBStream>
{
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<IBStream*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    if (failReads || pos >= failReadsFrom) return kResultFalse;
    int32 n = 0;
    const int32 wanted = static_cast<size_t>(numBytes) < maxPerRead ? numBytes : static_cast<int32>(maxPerRead);
    while (n < wanted && pos < data.size() && pos < failReadsFrom) static_cast<uint8_t*>(buffer)[n++] = data[pos++];
    if (numBytesRead && reportsCounts) *numBytesRead = n;
    return n < wanted && pos == failReadsFrom ? kResultFalse : kResultOk;
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    if (failWrites) return kResultFalse;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    const size_t room = capacity - data.size();
    const int32 n = static_cast<size_t>(numBytes) < room ? numBytes : static_cast<int32>(room);
    data.insert(data.end(), bytes, bytes + n);
    pos = data.size();
    if (numBytesWritten && reportsCounts) *numBytesWritten = n;
    return n < numBytes ? answerWhenFull : kResultOk;
  }
  tresult PLUGIN_API seek(int64 to, int32, int64* result) override
  {
    pos = static_cast<size_t>(to);
    if (result) *result = to;
    return kResultOk;
  }
  tresult PLUGIN_API tell(int64* at) override
  {
    if (at) *at = static_cast<int64>(pos);
    return kResultOk;
  }
  void Rewind() { pos = 0; }

  std::vector<uint8_t> data;
  size_t pos = 0;
  bool failReads = false, failWrites = false;
  size_t failReadsFrom = SIZE_MAX;     // reads deliver nothing from here on and a read that reaches it fails
  size_t maxPerRead = SIZE_MAX;        // more is never delivered at once, with kResultOk
  size_t capacity = SIZE_MAX;          // bytes held before the disk is full; a write beyond takes what fits
  tresult answerWhenFull = kResultOk;  // what a write that did not fit answers
  bool reportsCounts = true;           // false: the byte counts are never filled in
};

// A stream that answers no interface and refuses every call, for calls that must not touch it.
class NullStream : public RefCounted<IBStream>
{
public:
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  tresult PLUGIN_API read(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
  tresult PLUGIN_API tell(int64*) override { return kResultFalse; }
};

// Records every notification in order, as text: "begin 3", "perform 3", "end 3",
// "restart 1", "menu 3 at 10,20"; the values of the performEdits apart, exactly.
// The second and third handler interfaces and the menu can each be withheld,
// as hosts differ in them; tests of the editor's edits can leave restarts out.
class RecordingHandler
  : public RefCounted<Vst::IComponentHandler, Vst::IComponentHandler2, Vst::IComponentHandler3, Vst::IContextMenu>
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
      *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (offersHandler2 && FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
      *obj = static_cast<Vst::IComponentHandler2*>(this);
    else if (offersMenus && FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler3::iid))
      *obj = static_cast<Vst::IComponentHandler3*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return Log("begin " + std::to_string(id)); }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue v) override
  {
    values.push_back(v);
    return Log("perform " + std::to_string(id));
  }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override { return Log("end " + std::to_string(id)); }
  tresult PLUGIN_API restartComponent(int32 flags) override
  {
    return logsRestarts ? Log("restart " + std::to_string(flags)) : kResultOk;
  }

  tresult PLUGIN_API setDirty(TBool) override { return kResultOk; }
  tresult PLUGIN_API requestOpenEditor(FIDString) override { return kResultOk; }
  tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
  tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }

  Vst::IContextMenu* PLUGIN_API createContextMenu(IPlugView* view, const Vst::ParamID* paramID) override
  {
    menuView = view;
    menuParam = paramID ? static_cast<int>(*paramID) : -1;
    if (!returnsMenu) return nullptr;
    addRef();
    return this;
  }
  int32 PLUGIN_API getItemCount() override { return 0; }
  tresult PLUGIN_API getItem(int32, Vst::IContextMenuItem&, Vst::IContextMenuTarget**) override { return kResultFalse; }
  tresult PLUGIN_API addItem(const Vst::IContextMenuItem&, Vst::IContextMenuTarget*) override { return kResultOk; }
  tresult PLUGIN_API removeItem(const Vst::IContextMenuItem&, Vst::IContextMenuTarget*) override { return kResultOk; }
  tresult PLUGIN_API popup(UCoord x, UCoord y) override
  {
    return Log("menu " + std::to_string(menuParam) + " at " + std::to_string(x) + "," + std::to_string(y));
  }

  std::string Joined() const
  {
    std::string s;
    for (const std::string& line : log) s += (s.empty() ? "" : "; ") + line;
    return s;
  }
  void Clear()
  {
    log.clear();
    values.clear();
  }

  std::vector<std::string> log;
  std::vector<double> values;  // of the performEdits, in order
  bool offersHandler2 = false, offersMenus = true, returnsMenu = true, logsRestarts = true;
  IPlugView* menuView = nullptr;
  int menuParam = -1;

private:
  tresult Log(const std::string& line)
  {
    log.push_back(line);
    return kResultOk;
  }
};

// One parameter's points within a block, as a host queues them. It can claim
// more (or fewer) points than it holds and fail every read, the way broken hosts do.
class ParamQueue : public RefCounted<Vst::IParamValueQueue>
{
public:
  explicit ParamQueue(Vst::ParamID paramId) : id(paramId) {}
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    return AnswerOnly<Vst::IParamValueQueue>(iid, obj);
  }
  Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override
  {
    return claimedPoints != kHonest ? claimedPoints : static_cast<int32>(points.size());
  }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
  {
    if (failReads || index < 0 || index >= static_cast<int32>(points.size())) return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
  {
    index = static_cast<int32>(points.size());
    points.emplace_back(sampleOffset, value);
    return kResultOk;
  }

  static constexpr int32 kHonest = INT32_MIN;
  Vst::ParamID id;
  std::vector<std::pair<int32, Vst::ParamValue>> points;  // (sample offset, normalised value), in order
  int32 claimedPoints = kHonest;
  bool failReads = false;
};

// The parameter changes a block carries: one queue per parameter. The count it
// claims can be a lie, and it can hand out null for a queue.
class ParamChanges : public RefCounted<Vst::IParameterChanges>
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    return AnswerOnly<Vst::IParameterChanges>(iid, obj);
  }
  int32 PLUGIN_API getParameterCount() override
  {
    return claimedQueues != ParamQueue::kHonest ? claimedQueues : static_cast<int32>(queues.size());
  }
  Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    ++dataCalls;
    if (index < 0 || index >= static_cast<int32>(queues.size())) return nullptr;
    return queues[static_cast<size_t>(index)].get();
  }
  Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
  {
    for (size_t i = 0; i < queues.size(); ++i)
      if (queues[i] && queues[i]->id == id)
      {
        index = static_cast<int32>(i);
        return queues[i].get();
      }
    index = static_cast<int32>(queues.size());
    queues.push_back(std::make_unique<ParamQueue>(id));
    return queues.back().get();
  }

  // A point for id; the queue is made at the first point.
  ParamQueue& Add(Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset = 0)
  {
    int32 index = 0;
    auto* queue = static_cast<ParamQueue*>(addParameterData(id, index));
    queue->addPoint(sampleOffset, value, index);
    return *queue;
  }
  // A queue slot that answers null.
  void AddNull() { queues.push_back(nullptr); }
  void Clear() { queues.clear(); }

  std::vector<std::unique_ptr<ParamQueue>> queues;
  int32 claimedQueues = ParamQueue::kHonest;
  long dataCalls = 0;
};

class HostApplication : public RefCounted<Vst::IHostApplication>
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<Vst::IHostApplication*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  tresult PLUGIN_API getName(Vst::String128 name) override
  {
    ++nameAsked;
    toString128(name, "Test Host");
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    return kResultFalse;
  }
  int nameAsked = 0;
};

inline std::string Utf8(const TChar* text)
{
  char out[512];
  copyUtf16ToUtf8(out, sizeof(out), text);
  return out;
}

inline std::u16string u16(const char16* text)
{
  std::u16string out;
  for (; text && *text; ++text) out += static_cast<char16_t>(*text);
  return out;
}

// Bytes as upper-case hex digits, for ids in failure messages and tables.
inline std::string hex(const void* bytes, int count = 16)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < count; ++i)
  {
    const unsigned value = static_cast<const unsigned char*>(bytes)[i];
    out += digits[value >> 4];
    out += digits[value & 15];
  }
  return out;
}
}  // namespace host
