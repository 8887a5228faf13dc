#pragma once
// Growable text buffer. Storage only grows, so rebuilding a text of the same
// length allocates nothing after the first time.

#include <cstddef>

class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* text) { Set(text); }
  WDL_String(const WDL_String& other) { Set(other.Get()); }
  WDL_String& operator=(const WDL_String& other);
  ~WDL_String();

  // maxLen < 0 takes the whole text; otherwise at most maxLen characters.
  void Set(const char* text, int maxLen = -1);
  void Append(const char* text, int maxLen = -1);
  void SetFormatted(int maxLen, const char* format, ...);

  const char* Get() const { return mBuf ? mBuf : ""; }
  int GetLength() const { return mLength; }

private:
  bool Reserve(size_t bytes);

  char* mBuf = nullptr;
  size_t mCapacity = 0;
  int mLength = 0;
};
