#pragma once
// Small value types shared by the framework, the plug-in and the editor.

#include <cstdint>
#include <cstring>
#include <vector>

struct IPlugInstanceInfo
{
};

// The plug-in format of an adapter; a new adapter adds its code.
enum EAPI
{
  kAPIVST3 = 1,
};

// Growable byte buffer for parameter state; values go in the machine's byte order.
class ByteChunk
{
public:
  // Each Put reports the new size, or 0 when the buffer could not grow.
  template <class T>
  int Put(const T* value)
  {
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }
  // Each Get reports the position after the value, or -1 when the chunk ends first.
  template <class T>
  int Get(T* value, int startPos) const
  {
    return GetBytes(value, static_cast<int>(sizeof(T)), startPos);
  }

  int PutBytes(const void* data, int size);
  int GetBytes(void* data, int size, int startPos) const;
  bool Resize(int size);
  void Clear() { mBytes.clear(); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  uint8_t* GetBytes() { return mBytes.data(); }
  const uint8_t* GetBytes() const { return mBytes.data(); }

private:
  std::vector<uint8_t> mBytes;
};

struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;
  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
};

const IColor DEFAULT_TEXT_ENTRY_BGCOLOR(255, 255, 255, 255);
const IColor DEFAULT_TEXT_ENTRY_FGCOLOR(255, 0, 0, 0);

// Pixel rectangle in editor coordinates; holds the points L <= x < R, T <= y < B.
struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0;
  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  int W() const { return R - L; }
  int H() const { return B - T; }
  bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& o) const { return !Empty() && !o.Empty() && L < o.R && o.L < R && T < o.B && o.T < B; }
  IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(L < o.L ? L : o.L, T < o.T ? T : o.T, R > o.R ? R : o.R, B > o.B ? B : o.B);
  }
  IRECT Intersect(const IRECT& o) const
  {
    if (!Intersects(o)) return IRECT();
    return IRECT(L > o.L ? L : o.L, T > o.T ? T : o.T, R < o.R ? R : o.R, B < o.B ? B : o.B);
  }
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
};

struct IChannelBlend
{
  enum EBlendMethod
  {
    kBlendNone = 0,     // over what lies beneath, by the image's own alpha
    kBlendClobber = 1,  // opaque copy
  };
  int mMethod = kBlendNone;
  double mWeight = 1.0;
  IChannelBlend() = default;
  IChannelBlend(int method, double weight = 1.0) : mMethod(method), mWeight(weight) {}
};

struct IText
{
  enum EStyle
  {
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2
  };
  enum EAlign
  {
    kAlignNear = 0,
    kAlignCenter = 1,
    kAlignFar = 2
  };
  enum EQuality
  {
    kQualityDefault = 0,
    kQualityNonAntiAliased,
    kQualityAntiAliased,
    kQualityClearType
  };

  char mFont[32] = "Arial";
  int mSize = 14;
  IColor mColor;
  IColor mTextEntryBGColor = DEFAULT_TEXT_ENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXT_ENTRY_FGCOLOR;
  int mStyle = kStyleNormal;
  int mAlign = kAlignCenter;
  int mOrientation = 0;
  int mQuality = kQualityDefault;
  void* mCached = nullptr;  // the font made at the first drawing; owned by the editor

  IText() = default;
  IText(int size, const IColor& color, const char* font = nullptr, int style = kStyleNormal, int align = kAlignCenter,
        int orientation = 0, int quality = kQualityDefault, const IColor& entryBG = DEFAULT_TEXT_ENTRY_BGCOLOR,
        const IColor& entryFG = DEFAULT_TEXT_ENTRY_FGCOLOR)
    : mSize(size),
      mColor(color),
      mTextEntryBGColor(entryBG),
      mTextEntryFGColor(entryFG),
      mStyle(style),
      mAlign(align),
      mOrientation(orientation),
      mQuality(quality)
  {
    if (font)
    {
      std::strncpy(mFont, font, sizeof(mFont) - 1);
      mFont[sizeof(mFont) - 1] = '\0';
    }
  }
};

struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false;
  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

// A loaded image with its frames stacked vertically.
struct IBitmap
{
  void* mData = nullptr;  // the decoded image; owned by the process-wide image store
  int W = 0, H = 0, N = 1;
  bool mFramesAreHorizontal = false;
  IBitmap() = default;
  IBitmap(void* data, int w, int h, int n = 1, bool horizontal = false)
    : mData(data), W(w), H(h), N(n), mFramesAreHorizontal(horizontal)
  {
  }
};
