/*
 * Converts parameter values between the normalised 0..1 form, plain values and text, and stores
 * the parameters for lookup. The base class treats plain and normalised as equal, the range class
 * maps linearly between two limits, and the list class maps to an entry index. Text goes through
 * the two number helpers, except in the list class, which copies and compares its entries. The
 * container owns the objects by index and keeps a second map from id to the same objects.
 */
#include "vst3/vst3parameters.h"

#include "vst3/vst3strings.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace
{
// Copies at most 127 characters and then one terminator; a null source gives an empty string.
// Slots after the terminator keep their old content.
void copyString128(String128 dst, const TChar* src)
{
  int32 i = 0;
  if (src)
    for (; i < 127 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

void fillInfo(ParameterInfo& info, ParamID tag, ParamValue defaultValueNormalized, int32 stepCount, int32 flags,
              UnitID unitID)
{
  info.id = tag;
  info.defaultNormalizedValue = defaultValueNormalized;
  info.stepCount = stepCount;
  info.flags = flags;
  info.unitId = unitID;
}

ParamValue clamp01(ParamValue v) { return v < 0. ? 0. : v > 1. ? 1. : v; }

// Locale-free, so a host's number format never changes what we show or read.
void formatNumber(ParamValue value, int precision, String128 string)
{
  char text[64];
  // One byte is held back for the terminator. A value that needs more than 63 characters in fixed
  // notation, such as 1e70, makes the conversion fail, and the text comes out empty.
  const auto result = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, precision);
  *(result.ec == std::errc() ? result.ptr : text) = 0;
  toString128(string, text);
}

bool parseNumber(const TChar* string, ParamValue& value)
{
  if (!string) return false;
  // Room for 128 UTF-16 units at up to three UTF-8 bytes each, plus the terminator.
  char text[128 * 3 + 1];
  copyUtf16ToUtf8(text, sizeof(text), string, 128);
  const char* begin = text;
  while (*begin == ' ' || *begin == '\t') ++begin;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
  if (*begin == '+') ++begin;
  const char* end = begin + std::strlen(begin);
  double parsed = 0.;
  // Reading stops at the first character that cannot belong to the number, so "12.5 dB" gives
  // 12.5.
  const auto result = std::from_chars(begin, end, parsed);
  if (result.ec != std::errc()) return false;
  value = parsed;
  return true;
}
}  // namespace

// ---- Parameter ----

Parameter::Parameter() { std::memset(static_cast<void*>(&info), 0, sizeof(info)); }

Parameter::Parameter(const ParameterInfo& parameterInfo)
  : info(parameterInfo), valueNormalized(parameterInfo.defaultNormalizedValue)
{
}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle)
  : Parameter()
{
  // The delegated constructor has already zeroed the record, so null texts become empty and
  // nothing behind a terminator is left undefined.
  copyString128(info.title, title);
  copyString128(info.units, units);
  copyString128(info.shortTitle, shortTitle);
  fillInfo(info, tag, defaultValueNormalized, stepCount, flags, unitID);
  valueNormalized = defaultValueNormalized;
}

Parameter::Parameter(const char8* title, ParamID tag, const char8* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitID, const char8* shortTitle)
  : Parameter()
{
  toString128(info.title, title);
  toString128(info.units, units);
  toString128(info.shortTitle, shortTitle);
  fillInfo(info, tag, defaultValueNormalized, stepCount, flags, unitID);
  valueNormalized = defaultValueNormalized;
}

bool Parameter::setNormalized(ParamValue value)
{
  // Clamping comes before the comparison, so setting 1.5 on a parameter already at 1 reports no
  // change.
  value = clamp01(value);
  if (value == valueNormalized) return false;
  valueNormalized = value;
  return true;
}

void Parameter::toString(ParamValue value, String128 string) const
{
  if (string) formatNumber(value, 4, string);
}

bool Parameter::fromString(const TChar* string, ParamValue& value) const
{
  ParamValue parsed;
  if (!parseNumber(string, parsed)) return false;
  // Reached only after a successful parse; on failure the caller's value stays untouched.
  value = toNormalized(parsed);
  return true;
}

ParamValue Parameter::toPlain(ParamValue value) const { return value; }

ParamValue Parameter::toNormalized(ParamValue plainValue) const { return plainValue; }

// ---- RangeParameter ----

RangeParameter::RangeParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minValue,
                               ParamValue maxValue, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               UnitID unitID, const TChar* shortTitle)
  : Parameter(title, tag, units, 0., stepCount, flags, unitID, shortTitle), minPlain(minValue), maxPlain(maxValue)
{
  // The base constructor runs before the limits are set, so it gets 0 as a placeholder and the
  // real default is converted here.
  setDefaultPlain(defaultValuePlain);
}

RangeParameter::RangeParameter(const char8* title, ParamID tag, const char8* units, ParamValue minValue,
                               ParamValue maxValue, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               UnitID unitID, const char8* shortTitle)
  : Parameter(title, tag, units, 0., stepCount, flags, unitID, shortTitle), minPlain(minValue), maxPlain(maxValue)
{
  setDefaultPlain(defaultValuePlain);
}

RangeParameter::RangeParameter(const ParameterInfo& parameterInfo, ParamValue minValue, ParamValue maxValue)
  : Parameter(parameterInfo), minPlain(minValue), maxPlain(maxValue)
{
}

void RangeParameter::setDefaultPlain(ParamValue defaultValuePlain)
{
  // Sets the current value along with the default. With limits -60 and 12, a plain default of 0
  // becomes 60 / 72, about 0.833. The qualified name keeps the call on this class's conversion
  // even if a subclass overrides it.
  info.defaultNormalizedValue = valueNormalized = RangeParameter::toNormalized(defaultValuePlain);
}

ParamValue RangeParameter::toPlain(ParamValue value) const
{
  value = clamp01(value);
  if (info.stepCount > 0)
  {
    // With limits 0 and 100 and a step count of 4, there are five slices: 0.5 gives floor(2.5) =
    // 2, hence 50.
    const ParamValue step = std::floor(value * (info.stepCount + 1));
    // An input of exactly 1 yields stepCount + 1, one past the last step, so it is capped to land
    // on maxPlain.
    const ParamValue index = step < info.stepCount ? step : info.stepCount;
    return minPlain + index * (maxPlain - minPlain) / info.stepCount;
  }
  return minPlain + value * (maxPlain - minPlain);
}

ParamValue RangeParameter::toNormalized(ParamValue plainValue) const
{
  const ParamValue range = maxPlain - minPlain;
  // Equal limits would divide by zero, so every plain value maps to 0.
  if (range == 0.) return 0.;
  // The result is not snapped to a step; toPlain does that. In the 0 to 100 example, 30 becomes
  // 0.3 and converts back to 25.
  return clamp01((plainValue - minPlain) / range);
}

void RangeParameter::toString(ParamValue value, String128 string) const
{
  if (string) formatNumber(toPlain(value), info.stepCount > 0 ? 0 : 2, string);
}

bool RangeParameter::fromString(const TChar* string, ParamValue& value) const
{
  ParamValue parsed;
  if (!parseNumber(string, parsed)) return false;
  value = toNormalized(parsed);
  return true;
}

// ---- StringListParameter ----

StringListParameter::StringListParameter(const TChar* title, ParamID tag, const TChar* units, int32 flags,
                                         UnitID unitID, const TChar* shortTitle)
  : Parameter(title, tag, units, 0., -1, flags, unitID, shortTitle)
{
}

StringListParameter::StringListParameter(const char8* title, ParamID tag, const char8* units, int32 flags,
                                         UnitID unitID, const char8* shortTitle)
  : Parameter(title, tag, units, 0., -1, flags, unitID, shortTitle)
{
}

StringListParameter::StringListParameter(const ParameterInfo& parameterInfo) : Parameter(parameterInfo)
{
  // Replaces the supplied count because no entries exist yet; each appendString then updates it.
  info.stepCount = -1;
}

void StringListParameter::appendString(const TChar* string)
{
  String128 entry;
  // Going through a String128 cuts the entry to 127 characters, so fromString cannot match a
  // longer text.
  copyString128(entry, string);
  entries.emplace_back(entry);
  info.stepCount = getEntryCount() - 1;
}

void StringListParameter::appendString(const char8* string)
{
  String128 entry;
  toString128(entry, string);
  appendString(entry);
}

const TChar* StringListParameter::getEntry(int32 index) const
{
  if (index < 0 || index >= getEntryCount()) return nullptr;
  // The pointer belongs to the stored entry and may go stale when another string is appended.
  return entries[static_cast<std::size_t>(index)].c_str();
}

ParamValue StringListParameter::toPlain(ParamValue value) const
{
  // Covers the empty list (-1) and a single entry (0); both have only index 0 to report.
  if (info.stepCount <= 0) return 0.;
  // Three entries give a step count of 2, so 0.5 becomes floor(1.5) = 1, while 1 becomes 3 and is
  // capped to 2 below.
  const ParamValue index = std::floor(clamp01(value) * (info.stepCount + 1));
  return index < info.stepCount ? index : info.stepCount;
}

ParamValue StringListParameter::toNormalized(ParamValue plainValue) const
{
  if (info.stepCount <= 0) return 0.;
  // Inverse of toPlain for whole indices: entry 1 of three gives 0.5. The check above also
  // prevents a division by zero.
  return clamp01(plainValue / info.stepCount);
}

void StringListParameter::toString(ParamValue value, String128 string) const
{
  if (!string) return;
  // For an empty list getEntry returns null, which the copy turns into an empty string.
  copyString128(string, getEntry(static_cast<int32>(toPlain(value))));
}

bool StringListParameter::fromString(const TChar* string, ParamValue& value) const
{
  if (!string) return false;
  // Searches from the front, so the lowest index wins when two entries have the same text.
  for (int32 i = 0; i < getEntryCount(); ++i)
    if (entries[static_cast<std::size_t>(i)] == string)
    {
      value = toNormalized(i);
      return true;
    }
  return false;
}

// ---- ParameterContainer ----

Parameter* ParameterContainer::addParameter(Parameter* parameter)
{
  if (!parameter) return nullptr;
  params.emplace_back(parameter);
  // emplace leaves an existing key alone, so a later parameter with the same id is reachable only
  // by index. The id is read once here; changing it afterwards through getInfo does not update the
  // map.
  byId.emplace(parameter->getInfo().id, parameter);
  return parameter;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info) { return addParameter(new Parameter(info)); }

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return params[static_cast<std::size_t>(index)].get();
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
  const auto found = byId.find(tag);
  return found == byId.end() ? nullptr : found->second;
}

void ParameterContainer::removeAll()
{
  // The map holds plain pointers into params, so it is emptied before the objects are destroyed.
  // Pointers that callers kept become invalid.
  byId.clear();
  params.clear();
}
}  // namespace Vst
}  // namespace Steinberg
