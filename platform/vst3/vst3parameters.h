#pragma once
// Host-side parameter objects: the information a host reads, the normalised
// value, and conversions between normalised values, plain values and text.
// [main thread]

#include "vst3/abi/vst3controller.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
class Parameter
{
public:
  Parameter();  // all zero
  explicit Parameter(const ParameterInfo& info);
  Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.,
            int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
            const TChar* shortTitle = nullptr);
  Parameter(const char8* title, ParamID tag, const char8* units = nullptr, ParamValue defaultValueNormalized = 0.,
            int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
            const char8* shortTitle = nullptr);
  virtual ~Parameter() = default;

  const ParameterInfo& getInfo() const { return info; }
  ParameterInfo& getInfo() { return info; }
  UnitID getUnitID() const { return info.unitId; }
  void setUnitID(UnitID id) { info.unitId = id; }

  ParamValue getNormalized() const { return valueNormalized; }
  // Clamps into 0..1; true when the value changed.
  virtual bool setNormalized(ParamValue value);

  // Base behaviour: the plain value is the normalised one, shown with four decimals.
  virtual void toString(ParamValue valueNormalized, String128 string) const;
  virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
  virtual ParamValue toPlain(ParamValue valueNormalized) const;
  virtual ParamValue toNormalized(ParamValue plainValue) const;

protected:
  ParameterInfo info;
  ParamValue valueNormalized = 0.;
};

// A plain range min..max mapped linearly onto 0..1; with steps, onto
// stepCount + 1 equal slices.
class RangeParameter : public Parameter
{
public:
  RangeParameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue minPlain = 0.,
                 ParamValue maxPlain = 1., ParamValue defaultValuePlain = 0., int32 stepCount = 0,
                 int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
                 const TChar* shortTitle = nullptr);
  RangeParameter(const char8* title, ParamID tag, const char8* units = nullptr, ParamValue minPlain = 0.,
                 ParamValue maxPlain = 1., ParamValue defaultValuePlain = 0., int32 stepCount = 0,
                 int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
                 const char8* shortTitle = nullptr);
  // Takes the information as given, default normalised value included.
  RangeParameter(const ParameterInfo& info, ParamValue minPlain, ParamValue maxPlain);

  ParamValue getMin() const { return minPlain; }
  ParamValue getMax() const { return maxPlain; }

  void toString(ParamValue valueNormalized, String128 string) const override;
  bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
  ParamValue toPlain(ParamValue valueNormalized) const override;
  ParamValue toNormalized(ParamValue plainValue) const override;

protected:
  void setDefaultPlain(ParamValue defaultValuePlain);

  ParamValue minPlain;
  ParamValue maxPlain;
};

// A list of texts; the plain value is the entry index. The step count is
// always the number of entries minus 1 (-1 while the list is empty).
class StringListParameter : public Parameter
{
public:
  StringListParameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
                      int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList, UnitID unitID = kRootUnitId,
                      const TChar* shortTitle = nullptr);
  StringListParameter(const char8* title, ParamID tag, const char8* units = nullptr,
                      int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList, UnitID unitID = kRootUnitId,
                      const char8* shortTitle = nullptr);
  // Keeps the information but the step count, which follows the entries.
  explicit StringListParameter(const ParameterInfo& info);

  void appendString(const TChar* string);
  void appendString(const char8* string);
  int32 getEntryCount() const { return static_cast<int32>(entries.size()); }
  const TChar* getEntry(int32 index) const;  // null outside the list

  void toString(ParamValue valueNormalized, String128 string) const override;
  // Exact match of an entry only.
  bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
  ParamValue toPlain(ParamValue valueNormalized) const override;
  ParamValue toNormalized(ParamValue plainValue) const override;

protected:
  std::vector<std::basic_string<TChar>> entries;
};

// Owns its parameters and keeps them in registration order, which is the
// host's parameter index.
class ParameterContainer
{
public:
  ParameterContainer() = default;
  ParameterContainer(const ParameterContainer&) = delete;
  ParameterContainer& operator=(const ParameterContainer&) = delete;

  // Takes ownership; null is ignored. Returns the parameter.
  Parameter* addParameter(Parameter* parameter);
  Parameter* addParameter(const ParameterInfo& info);

  int32 getParameterCount() const { return static_cast<int32>(params.size()); }
  Parameter* getParameterByIndex(int32 index) const;  // null outside the list
  // The first parameter registered with that id, or null.
  Parameter* getParameter(ParamID tag) const;
  void removeAll();

private:
  std::vector<std::unique_ptr<Parameter>> params;
  std::map<ParamID, Parameter*> byId;
};
}  // namespace Vst
}  // namespace Steinberg
