#pragma once
// Bus records as a component announces them. Every bus starts inactive; the
// default-active flag only tells the host what to activate. [main thread]

#include "vst3/abi/vst3component.h"

#include <memory>
#include <vector>

namespace Steinberg
{
namespace Vst
{
class Bus
{
public:
  Bus(const TChar* name, BusType busType, int32 flags);
  virtual ~Bus() = default;

  const TChar* getName() const { return name; }
  void setName(const TChar* newName);
  BusType getBusType() const { return busType; }
  int32 getFlags() const { return flags; }
  bool isActive() const { return active; }
  void setActive(bool state) { active = state; }

  // Fills name, bus type, flags and channel count; the caller sets media
  // type and direction.
  virtual void getInfo(BusInfo& info) const;

protected:
  String128 name;
  BusType busType;
  int32 flags;
  bool active = false;
};

class AudioBus : public Bus
{
public:
  AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arrangement);

  SpeakerArrangement getArrangement() const { return arrangement; }
  void setArrangement(SpeakerArrangement arr) { arrangement = arr; }
  // One channel per speaker of the arrangement.
  int32 getChannelCount() const { return SpeakerArr::getChannelCount(arrangement); }

  void getInfo(BusInfo& info) const override;

protected:
  SpeakerArrangement arrangement;
};

// The buses of one media type and direction, in announcement order.
class BusList
{
public:
  BusList(MediaType mediaType, BusDirection busDirection) : type(mediaType), direction(busDirection) {}
  BusList(const BusList&) = delete;
  BusList& operator=(const BusList&) = delete;

  MediaType getType() const { return type; }
  BusDirection getDirection() const { return direction; }

  Bus* add(Bus* bus);  // takes ownership; null is ignored
  int32 count() const { return static_cast<int32>(buses.size()); }
  Bus* at(int32 index) const;  // null outside the list
  bool remove(int32 index);    // false outside the list
  void clear() { buses.clear(); }

private:
  MediaType type;
  BusDirection direction;
  std::vector<std::unique_ptr<Bus>> buses;
};
}  // namespace Vst
}  // namespace Steinberg
