#pragma once
// One plug-in parameter: a plain value in its own unit, a range, a step and a
// shape exponent that curves its normalised form (0..1) for hosts and controls.
// Threads: [main thread] for everything but the value, which the audio thread
// also sets and reads when a host sends values with its audio blocks (under
// the instance lock). The main thread reads it without the lock, so it is kept
// as a relaxed atomic: the same bits as a plain double, no ordering implied.

#include <atomic>
#include <vector>

class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble,
  };

  static constexpr int kMaxTextLen = 32;  // 31 characters and a terminating zero

  void InitBool(const char* name, bool defaultVal, const char* label = "", const char* group = "");
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", const char* group = "");
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               const char* group = "");
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "");

  // 0 leaves the shape as it is.
  void SetShape(double shape);
  void SetDisplayText(int value, const char* text);

  // Plain value, stored as given.
  void Set(double value) { mValue.store(value, std::memory_order_relaxed); }
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const;
  bool Bool() const { return Value() >= 0.5; }
  double DBToAmp() const;

  // Shape, then step rounding for every kind but continuous, then the upper clamp only.
  void SetNormalized(double normalized);
  // The value SetNormalized sets, without setting it.
  double ValueForNormalized(double normalized) const;
  double GetNormalized() const { return GetNormalized(Value()); }
  double GetNormalized(double plain) const;
  // min + range * normalized^shape, unrounded.
  double GetNonNormalized(double normalized) const;

  void GetDisplayForHost(char* text, bool withDisplayText = true) const
  {
    GetDisplayForHost(Value(), false, text, withDisplayText);
  }
  // text must hold kMaxTextLen characters.
  void GetDisplayForHost(double value, bool normalized, char* text, bool withDisplayText = true) const;
  const char* GetNameForHost() const { return mName; }
  const char* GetLabelForHost() const;
  const char* GetParamGroupForHost() const { return mParamGroup; }

  int GetNDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // The entry for a value, or null.
  const char* GetDisplayText(int value) const;
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  // Exact match of a display text; gives its value.
  bool MapDisplayText(const char* text, double* value) const;

  EParamType Type() const { return mType; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetDefault() const { return mDefault; }
  double GetShape() const { return mShape; }
  int GetPrecision() const { return mDisplayPrecision; }
  bool GetNegateDisplay() const { return mNegateDisplay; }

  // Truncation towards zero that stays defined for NaN and values beyond int.
  static int TruncToInt(double value);

private:
  void SetNames(const char* name, const char* label, const char* group);

  struct DisplayText
  {
    int mValue;
    char mText[kMaxTextLen];
  };

  EParamType mType = kTypeNone;
  std::atomic<double> mValue{0.0};
  static_assert(std::atomic<double>::is_always_lock_free, "the audio thread sets values");
  double mMin = 0.0, mMax = 1.0, mStep = 1.0, mDefault = 0.0, mShape = 1.0;
  int mDisplayPrecision = 0;
  bool mNegateDisplay = false;
  char mName[kMaxTextLen] = "";
  char mLabel[kMaxTextLen] = "";
  char mParamGroup[kMaxTextLen] = "";
  std::vector<DisplayText> mDisplayTexts;
};
