#pragma once
// 32-bit bitmaps, rectangle fills and blits.
//
// Pixel format: one 32-bit word per pixel, 0xAARRGGBB. On the little-endian
// machines we build for, the bytes in memory are B, G, R, A: the layout of a
// Win32 32-bit DIB and of an X11 ZPixmap on a 24/32-bit TrueColor visual, so a
// surface goes to the screen without conversion. Alpha is straight (colours
// are not premultiplied), as PNG stores it.
//
// Threads: nothing here is locked; a bitmap belongs to whichever thread draws
// into it (the editor's main thread).

#include <cstdint>

typedef uint32_t LICE_pixel;

constexpr LICE_pixel LICE_RGBA(unsigned r, unsigned g, unsigned b, unsigned a)
{
  return ((LICE_pixel)(a & 0xff) << 24) | ((LICE_pixel)(r & 0xff) << 16) | ((LICE_pixel)(g & 0xff) << 8) |
         (LICE_pixel)(b & 0xff);
}
constexpr unsigned LICE_GETR(LICE_pixel p) { return (p >> 16) & 0xff; }
constexpr unsigned LICE_GETG(LICE_pixel p) { return (p >> 8) & 0xff; }
constexpr unsigned LICE_GETB(LICE_pixel p) { return p & 0xff; }
constexpr unsigned LICE_GETA(LICE_pixel p) { return (p >> 24) & 0xff; }

// Blit and fill modes.
//   LICE_BLIT_MODE_COPY: the source is taken as opaque (its alpha is ignored).
//   LICE_BLIT_USE_ALPHA: the source is laid over the destination by its own alpha.
// Both are then scaled by the call's weight 0..1; see LICE_Blit for the arithmetic.
enum
{
  LICE_BLIT_MODE_COPY = 0,
  LICE_BLIT_USE_ALPHA = 0x10000,
};

// A half-open pixel rectangle: l <= x < r, t <= y < b.
struct LICE_Rect
{
  int l, t, r, b;
};

// Largest width or height a LICE_MemBitmap takes (and so the PNG decoder).
constexpr int LICE_MAX_DIMENSION = 16384;

class LICE_IBitmap
{
public:
  virtual ~LICE_IBitmap() {}

  virtual LICE_pixel* getBits() = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  // Distance from one row to the next, in pixels (not bytes).
  virtual int getRowSpan() = 0;
  // Changes the size; the contents are undefined afterwards. Returns false
  // when the bitmap cannot take that size (it is then left empty).
  virtual bool resize(int w, int h) = 0;
};

// A bitmap in heap memory, rows packed (row span = width).
class LICE_MemBitmap : public LICE_IBitmap
{
public:
  LICE_MemBitmap(int w = 0, int h = 0);
  ~LICE_MemBitmap() override;
  LICE_MemBitmap(const LICE_MemBitmap&) = delete;
  LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

  LICE_pixel* getBits() override { return mBits; }
  int getWidth() override { return mWidth; }
  int getHeight() override { return mHeight; }
  int getRowSpan() override { return mWidth; }
  // Keeps the storage when it is large enough. Sizes of zero or below give an
  // empty bitmap; sizes beyond LICE_MAX_DIMENSION, or whose memory cannot be
  // had, fail (no exception).
  bool resize(int w, int h) override;

private:
  LICE_pixel* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  long long mCapacity = 0;  // pixels
};

// Copies (mode LICE_BLIT_MODE_COPY) or blends (LICE_BLIT_USE_ALPHA) the source
// rectangle (srcx, srcy, srcw, srch) to (dstx, dsty) of dest. The source
// rectangle is cut to the source bitmap, the target to dest and, when clip is
// given, to *clip (in dest coordinates); nothing is written outside them.
//
// Arithmetic, per pixel, all integer, with s the source pixel and d the
// destination pixel:
//   W  = round(weight * 256), weight clamped to 0..1, so W is 0..256
//   sa = LICE_GETA(s) with LICE_BLIT_USE_ALPHA, 255 with LICE_BLIT_MODE_COPY
//   a  = (sa * W + 128) >> 8                       (0..255)
//   c  = (s.c * a + d.c * (255 - a) + 127) / 255   for c in R, G, B
//   A  = a + (d.A * (255 - a) + 127) / 255
// So a = 255 writes the source colour exactly and a = 0 leaves d unchanged.
// src and dest may be one bitmap only if the two rectangles do not overlap.
void LICE_Blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int srcw, int srch,
               float weight, int mode, const LICE_Rect* clip = nullptr);

// Fills (x, y, w, h) with color by the same arithmetic as LICE_Blit, as if
// every source pixel were color. Cut to dest and to *clip.
void LICE_FillRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, float weight, int mode,
                   const LICE_Rect* clip = nullptr);

// Sets every pixel of dest to color.
void LICE_Clear(LICE_IBitmap* dest, LICE_pixel color);

// One pixel; reads outside the bitmap give 0, writes outside are ignored.
LICE_pixel LICE_GetPixel(LICE_IBitmap* bmp, int x, int y);
void LICE_PutPixel(LICE_IBitmap* bmp, int x, int y, LICE_pixel color);

// The blend of one pixel as described at LICE_Blit, with the effective alpha
// a (0..255) already worked out. Shared with the text renderer.
inline LICE_pixel LICE_BlendPixel(LICE_pixel s, LICE_pixel d, unsigned a)
{
  const unsigned na = 255 - a;
  const unsigned r = (LICE_GETR(s) * a + LICE_GETR(d) * na + 127) / 255;
  const unsigned g = (LICE_GETG(s) * a + LICE_GETG(d) * na + 127) / 255;
  const unsigned b = (LICE_GETB(s) * a + LICE_GETB(d) * na + 127) / 255;
  const unsigned al = a + (LICE_GETA(d) * na + 127) / 255;
  return LICE_RGBA(r, g, b, al);
}
