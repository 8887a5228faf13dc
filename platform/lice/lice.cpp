#include "lice/lice.h"

#include <algorithm>
#include <cstring>
#include <new>

LICE_MemBitmap::LICE_MemBitmap(int w, int h) { resize(w, h); }

LICE_MemBitmap::~LICE_MemBitmap() { delete[] mBits; }

bool LICE_MemBitmap::resize(int w, int h)
{
  if (w <= 0 || h <= 0)
  {
    mWidth = mHeight = 0;
    return true;
  }
  if (w > LICE_MAX_DIMENSION || h > LICE_MAX_DIMENSION)
  {
    mWidth = mHeight = 0;
    return false;
  }
  const long long need = (long long)w * h;
  if (need > mCapacity)
  {
    LICE_pixel* bits = new (std::nothrow) LICE_pixel[(size_t)need];
    if (!bits)
    {
      mWidth = mHeight = 0;
      return false;
    }
    delete[] mBits;
    mBits = bits;
    mCapacity = need;
  }
  mWidth = w;
  mHeight = h;
  return true;
}

namespace
{

// 0..1 -> 0..256, rounded; NaN counts as 0.
int WeightToFixed(float weight)
{
  if (!(weight > 0.0f)) return 0;
  if (weight >= 1.0f) return 256;
  return (int)(weight * 256.0f + 0.5f);
}

// Intersection of a and b, written to a; false when empty.
bool Intersect(LICE_Rect& a, const LICE_Rect& b)
{
  a.l = std::max(a.l, b.l);
  a.t = std::max(a.t, b.t);
  a.r = std::min(a.r, b.r);
  a.b = std::min(a.b, b.b);
  return a.l < a.r && a.t < a.b;
}

// The part of dest (and of *clip) that a w x h area at (x, y) covers.
bool TargetArea(LICE_IBitmap* dest, long long x, long long y, long long w, long long h, const LICE_Rect* clip,
                LICE_Rect& out)
{
  if (!dest || !dest->getBits() || w <= 0 || h <= 0) return false;
  // Cut in 64 bits first so that far-off positions cannot overflow int.
  const long long l = std::max(x, 0LL), t = std::max(y, 0LL);
  const long long r = std::min(x + w, (long long)dest->getWidth());
  const long long b = std::min(y + h, (long long)dest->getHeight());
  if (l >= r || t >= b) return false;
  out = {(int)l, (int)t, (int)r, (int)b};
  return !clip || Intersect(out, *clip);
}

}  // namespace

void LICE_Blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int srcw, int srch,
               float weight, int mode, const LICE_Rect* clip)
{
  if (!src || !src->getBits() || srcw <= 0 || srch <= 0) return;

  // Cut the source rectangle to the source bitmap, moving the target with it.
  long long sx = srcx, sy = srcy, sw = srcw, sh = srch;
  long long dx = dstx, dy = dsty;
  if (sx < 0)
  {
    dx -= sx;
    sw += sx;
    sx = 0;
  }
  if (sy < 0)
  {
    dy -= sy;
    sh += sy;
    sy = 0;
  }
  sw = std::min(sw, (long long)src->getWidth() - sx);
  sh = std::min(sh, (long long)src->getHeight() - sy);

  LICE_Rect area;
  if (!TargetArea(dest, dx, dy, sw, sh, clip, area)) return;

  const int W = WeightToFixed(weight);
  if (W == 0) return;
  const bool useAlpha = (mode & LICE_BLIT_USE_ALPHA) != 0;

  const int dspan = dest->getRowSpan(), sspan = src->getRowSpan();
  const int cols = area.r - area.l;
  for (int y = area.t; y < area.b; ++y)
  {
    LICE_pixel* d = dest->getBits() + (size_t)y * dspan + area.l;
    const LICE_pixel* s = src->getBits() + (size_t)(sy + (y - dy)) * sspan + (sx + (area.l - dx));
    if (!useAlpha && W == 256)
    {
      for (int i = 0; i < cols; ++i) d[i] = s[i] | 0xff000000u;
      continue;
    }
    for (int i = 0; i < cols; ++i)
    {
      const unsigned sa = useAlpha ? LICE_GETA(s[i]) : 255u;
      const unsigned a = (sa * (unsigned)W + 128) >> 8;
      if (a == 255)
        d[i] = s[i] | 0xff000000u;
      else if (a != 0)
        d[i] = LICE_BlendPixel(s[i], d[i], a);
    }
  }
}

void LICE_FillRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, float weight, int mode,
                   const LICE_Rect* clip)
{
  LICE_Rect area;
  if (!TargetArea(dest, x, y, w, h, clip, area)) return;
  const unsigned sa = (mode & LICE_BLIT_USE_ALPHA) ? LICE_GETA(color) : 255u;
  const unsigned a = (sa * (unsigned)WeightToFixed(weight) + 128) >> 8;
  if (a == 0) return;
  const int span = dest->getRowSpan();
  for (int yy = area.t; yy < area.b; ++yy)
  {
    LICE_pixel* d = dest->getBits() + (size_t)yy * span;
    for (int xx = area.l; xx < area.r; ++xx)
      d[xx] = (a == 255) ? (color | 0xff000000u) : LICE_BlendPixel(color, d[xx], a);
  }
}

void LICE_Clear(LICE_IBitmap* dest, LICE_pixel color)
{
  if (!dest || !dest->getBits()) return;
  const int w = dest->getWidth(), span = dest->getRowSpan();
  for (int y = 0; y < dest->getHeight(); ++y) std::fill_n(dest->getBits() + (size_t)y * span, w, color);
}

LICE_pixel LICE_GetPixel(LICE_IBitmap* bmp, int x, int y)
{
  if (!bmp || !bmp->getBits() || x < 0 || y < 0 || x >= bmp->getWidth() || y >= bmp->getHeight()) return 0;
  return bmp->getBits()[(size_t)y * bmp->getRowSpan() + x];
}

void LICE_PutPixel(LICE_IBitmap* bmp, int x, int y, LICE_pixel color)
{
  if (!bmp || !bmp->getBits() || x < 0 || y < 0 || x >= bmp->getWidth() || y >= bmp->getHeight()) return;
  bmp->getBits()[(size_t)y * bmp->getRowSpan() + x] = color;
}
