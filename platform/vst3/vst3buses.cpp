/*
 * Holds bus records and copies their name, type, flags and channel count into the BusInfo a caller
 * passes in.
 */
#include "vst3/vst3buses.h"

namespace Steinberg
{
namespace Vst
{
Bus::Bus(const TChar* busName, BusType type, int32 busFlags) : busType(type), flags(busFlags) { setName(busName); }

// Writes all 128 slots, because getInfo copies the whole array; at most 127 characters are kept
// and null gives an empty name.
void Bus::setName(const TChar* newName)
{
  int32 i = 0;
  if (newName)
    for (; i < 127 && newName[i]; ++i) name[i] = newName[i];
  for (; i < 128; ++i) name[i] = 0;
}

void Bus::getInfo(BusInfo& info) const
{
  for (int32 i = 0; i < 128; ++i) info.name[i] = name[i];
  info.busType = busType;
  info.flags = static_cast<uint32>(flags);
  info.channelCount = 0;
}

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement arr)
  : Bus(busName, type, busFlags), arrangement(arr)
{
}

void AudioBus::getInfo(BusInfo& info) const
{
  // Must run first, since the base sets the channel count to 0.
  Bus::getInfo(info);
  info.channelCount = getChannelCount();
}

Bus* BusList::add(Bus* bus)
{
  if (bus) buses.emplace_back(bus);
  return bus;
}

Bus* BusList::at(int32 index) const
{
  if (index < 0 || index >= count()) return nullptr;
  return buses[static_cast<std::size_t>(index)].get();
}

bool BusList::remove(int32 index)
{
  if (index < 0 || index >= count()) return false;
  // Destroys the bus and moves later ones down one index.
  buses.erase(buses.begin() + index);
  return true;
}
}  // namespace Vst
}  // namespace Steinberg
