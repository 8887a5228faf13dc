/*
 * Holds a plain value and converts it between its own unit, the normalised 0..1 form and the text
 * a host shows. An Init method fixes range, step and decimals. SetNormalized goes through
 * ValueForNormalized and GetNonNormalized to Set, and GetNormalized runs the same curve backwards.
 * Set stores without checking, so limits apply in the normalised conversions alone.
 */
#include "iplug/IParam.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
void CopyText(char* dest, const char* src) { std::snprintf(dest, IParam::kMaxTextLen, "%s", src ? src : ""); }
}  // namespace

int IParam::TruncToInt(double value)
{
  // NaN compares false with both limits and would reach the cast, which is undefined for it, so it
  // is caught first. Within the limits the fraction is dropped: 2.7 gives 2, -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

void IParam::SetNames(const char* name, const char* label, const char* group)
{
  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mParamGroup, group);
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, const char* group)
{
  // The kind is set once: a second Init call keeps the first kind but replaces names, default,
  // range and step.
  if (mType == kTypeNone) mType = kTypeBool;
  SetNames(name, label, group);
  mDefault = defaultVal ? 1.0 : 0.0;
  Set(mDefault);
  mMin = 0.0;
  mMax = 1.0;
  mStep = 1.0;
  mDisplayPrecision = 0;
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeEnum;
  SetNames(name, label, group);
  mDefault = defaultVal;
  Set(mDefault);
  mMin = 0.0;
  // At least 1, so that GetNormalized does not divide by a zero range: 4 entries give 0..3, a
  // single entry gives 0..1.
  mMax = nEnums - 1 > 1 ? nEnums - 1 : 1;
  mStep = 1.0;
  mDisplayPrecision = 0;
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeInt;
  SetNames(name, label, group);
  mDefault = defaultVal;
  Set(mDefault);
  mMin = minVal;
  mMax = maxVal > minVal + 1 ? maxVal : minVal + 1.0;
  mStep = 1.0;
  mDisplayPrecision = 0;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeDouble;
  SetNames(name, label, group);
  mDefault = defaultVal;
  Set(mDefault);
  mMin = minVal;
  mMax = maxVal > minVal + step ? maxVal : minVal + step;
  mStep = step;
  mDisplayPrecision = 0;
  // Counts the factors of ten that make the step whole, 6 at most: 0.25 becomes 2.5, then 25, so
  // values show two decimals.
  for (double s = step; s != std::floor(s) && mDisplayPrecision <= 5; s *= 10.0) ++mDisplayPrecision;
}

void IParam::SetShape(double shape)
{
  if (shape != 0.0) mShape = shape;
}

void IParam::SetDisplayText(int value, const char* text)
{
  DisplayText entry;
  entry.mValue = value;
  CopyText(entry.mText, text);
  mDisplayTexts.push_back(entry);
}

int IParam::Int() const { return TruncToInt(Value()); }

double IParam::DBToAmp() const { return std::exp(Value() * 0.1151292546497); }

double IParam::GetNonNormalized(double normalized) const { return mMin + (mMax - mMin) * std::pow(normalized, mShape); }

void IParam::SetNormalized(double normalized) { Set(ValueForNormalized(normalized)); }

double IParam::ValueForNormalized(double normalized) const
{
  double v = GetNonNormalized(normalized);
  // Rounds to the nearest step, counted from 0 and not from mMin: with 0..10 and step 1, 0.26
  // gives 2.6, which becomes 3.
  if (mType != kTypeDouble) v = mStep * std::floor(v / mStep + 0.5);
  return v < mMax ? v : mMax;
}

double IParam::GetNormalized(double plain) const
{
  double v = plain < mMin ? mMin : (plain > mMax ? mMax : plain);
  // Undoes GetNonNormalized: with 0..100 and shape 2, 0.5 maps to 25, and the square root of 0.25
  // is 0.5 again.
  return std::pow((v - mMin) / (mMax - mMin), 1.0 / mShape);
}

const char* IParam::GetDisplayText(int value) const
{
  // The first match wins, so a second text added for the same value is not found here.
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.mValue == value) return entry.mText;
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const
{
  if (idx < 0 || idx >= GetNDisplayTexts()) return nullptr;
  const DisplayText& entry = mDisplayTexts[static_cast<size_t>(idx)];
  if (value) *value = entry.mValue;
  return entry.mText;
}

bool IParam::MapDisplayText(const char* text, double* value) const
{
  if (!text) return false;
  for (const DisplayText& entry : mDisplayTexts)
    if (std::strcmp(entry.mText, text) == 0)
    {
      if (value) *value = entry.mValue;
      return true;
    }
  return false;
}

void IParam::GetDisplayForHost(double value, bool normalized, char* text, bool withDisplayText) const
{
  if (normalized) value = GetNonNormalized(value);
  if (withDisplayText)
  {
    const char* displayText = GetDisplayText(TruncToInt(value));
    if (displayText && displayText[0])
    {
      CopyText(text, displayText);
      return;
    }
  }
  if (mNegateDisplay) value = -value;
  if (mDisplayPrecision > 0)
    std::snprintf(text, kMaxTextLen, "%.*f", mDisplayPrecision, value);
  else
    std::snprintf(text, kMaxTextLen, "%d", TruncToInt(value));
}

const char* IParam::GetLabelForHost() const
{
  const char* displayText = GetDisplayText(Int());
  // The unit is left out when a text such as "off" stands in for the number.
  return displayText && displayText[0] ? "" : mLabel;
}
