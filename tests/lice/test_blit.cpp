// Blits and fills: the blend arithmetic against values worked out by hand from
// the documented formula and against real-number compositing, and clipping
// against a per-pixel reference.

#include "lice/lice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Checks LICE_Blit and LICE_FillRect one pixel at a time, first for blend arithmetic and then for
// clipping. Two tables of cases drive most of it. A BlendCase runs on 1 x 1 bitmaps and compares
// one resulting pixel, while a ClipCase goes through ExpectClippedCopy, which works out what each
// destination pixel must hold and compares the whole storage, row gaps included. The remaining
// tests compare blending with floating-point compositing, check source offsets in alpha mode, and
// cover refused and empty bitmap sizes.
struct BlendCase
{
  const char* why;
  LICE_pixel src, dst;
  // Deliberately not limited to 0..1: the table also passes 3, -1 and NaN.
  float weight;
  int mode;
  // Holds for the blit and the fill alike, since the fill takes src as its colour.
  LICE_pixel expected;
};

// Worked by hand: W = round(256 w), a = (sa W + 128) >> 8,
// c = (s a + d (255 - a) + 127) / 255, A = a + (dA (255 - a) + 127) / 255.
const BlendCase kBlendCases[] = {
  {"50% red over blue, weight 1: a = 128, R = 32767/255, B = 32512/255", LICE_RGBA(255, 0, 0, 128),
   LICE_RGBA(0, 0, 255, 255), 1.0f, LICE_BLIT_USE_ALPHA, LICE_RGBA(128, 0, 127, 255)},
  {"50% red over blue, weight 0.25 (greyed out): a = 8320 >> 8 = 32", LICE_RGBA(255, 0, 0, 128),
   LICE_RGBA(0, 0, 255, 255), 0.25f, LICE_BLIT_USE_ALPHA, LICE_RGBA(32, 0, 223, 255)},
  {"opaque frame at weight 0.25: a = 64, R = 16447/255, B = 48832/255", LICE_RGBA(255, 0, 0, 255),
   LICE_RGBA(0, 0, 255, 255), 0.25f, LICE_BLIT_USE_ALPHA, LICE_RGBA(64, 0, 191, 255)},
  {"opaque source at weight 1 replaces the destination exactly", LICE_RGBA(12, 34, 56, 255),
   LICE_RGBA(200, 100, 50, 255), 1.0f, LICE_BLIT_USE_ALPHA, LICE_RGBA(12, 34, 56, 255)},
  {"fully transparent source leaves the destination alone", LICE_RGBA(255, 255, 255, 0), LICE_RGBA(1, 2, 3, 4), 1.0f,
   LICE_BLIT_USE_ALPHA, LICE_RGBA(1, 2, 3, 4)},
  {"white at half weight over black: a = 128, c = 32767/255", LICE_RGBA(255, 255, 255, 255), LICE_RGBA(0, 0, 0, 255),
   0.5f, LICE_BLIT_USE_ALPHA, LICE_RGBA(128, 128, 128, 255)},
  {"over a transparent destination the result takes the source alpha", LICE_RGBA(255, 0, 0, 128), LICE_RGBA(0, 0, 0, 0),
   1.0f, LICE_BLIT_USE_ALPHA, LICE_RGBA(128, 0, 0, 128)},
  {"copy ignores the source alpha and writes an opaque pixel", LICE_RGBA(255, 0, 0, 0), LICE_RGBA(0, 0, 255, 255), 1.0f,
   LICE_BLIT_MODE_COPY, LICE_RGBA(255, 0, 0, 255)},
  {"copy at weight 0.25 blends by the weight alone: a = 64", LICE_RGBA(255, 0, 0, 0), LICE_RGBA(0, 0, 255, 255), 0.25f,
   LICE_BLIT_MODE_COPY, LICE_RGBA(64, 0, 191, 255)},
  {"weight above 1 counts as 1", LICE_RGBA(255, 0, 0, 128), LICE_RGBA(0, 0, 255, 255), 3.0f, LICE_BLIT_USE_ALPHA,
   LICE_RGBA(128, 0, 127, 255)},
  {"weight 0 draws nothing", LICE_RGBA(255, 0, 0, 255), LICE_RGBA(0, 0, 255, 255), 0.0f, LICE_BLIT_MODE_COPY,
   LICE_RGBA(0, 0, 255, 255)},
  {"negative weight draws nothing", LICE_RGBA(255, 0, 0, 255), LICE_RGBA(0, 0, 255, 255), -1.0f, LICE_BLIT_USE_ALPHA,
   LICE_RGBA(0, 0, 255, 255)},
  {"NaN weight draws nothing", LICE_RGBA(255, 0, 0, 255), LICE_RGBA(0, 0, 255, 255), NAN, LICE_BLIT_USE_ALPHA,
   LICE_RGBA(0, 0, 255, 255)},
};

TEST(LiceBlend, BlitAndFillMatchHandWorkedPixels)
{
  for (const BlendCase& c : kBlendCases)
  {
    SCOPED_TRACE(c.why);
    LICE_MemBitmap src(1, 1), dst(1, 1);
    LICE_PutPixel(&src, 0, 0, c.src);
    LICE_PutPixel(&dst, 0, 0, c.dst);
    LICE_Blit(&dst, &src, 0, 0, 0, 0, 1, 1, c.weight, c.mode);
    EXPECT_EQ(c.expected, LICE_GetPixel(&dst, 0, 0));

    // The blit has changed dst, so it is put back before the fill. Without this the first case
    // would blend twice and give red (255 * 128 + 128 * 127 + 127) / 255 = 192 instead of 128.
    LICE_PutPixel(&dst, 0, 0, c.dst);
    LICE_FillRect(&dst, 0, 0, 1, 1, c.src, c.weight, c.mode);
    EXPECT_EQ(c.expected, LICE_GetPixel(&dst, 0, 0)) << "fill";
  }
}

// Against real-number "over" compositing: the integer arithmetic may be off
// by rounding only.
TEST(LiceBlend, StaysWithinOneStepOfRealCompositing)
{
  const float weights[] = {0.25f, 0.5f, 0.75f, 1.0f};
  // One column for each source alpha, so a single blit per weight covers all 256 values.
  LICE_MemBitmap src(256, 1), dst(256, 1);
  for (float w : weights)
  {
    for (int sa = 0; sa < 256; ++sa)
    {
      LICE_PutPixel(&src, sa, 0, LICE_RGBA(250, 128, 3, sa));
      // Rewritten for each weight, because the previous blit left its result here.
      LICE_PutPixel(&dst, sa, 0, LICE_RGBA(10, 200, 90, 255));
    }
    LICE_Blit(&dst, &src, 0, 0, 0, 0, 256, 1, w, LICE_BLIT_USE_ALPHA);
    for (int sa = 0; sa < 256; ++sa)
    {
      // For alpha 128 at weight 0.5, a is about 0.251 and the exact red is 70.2. The integer path
      // has a = (128 * 128 + 128) >> 8 = 64 and red 18037 / 255 = 70, inside the tolerance.
      const double a = sa / 255.0 * w;
      const LICE_pixel p = LICE_GetPixel(&dst, sa, 0);
      SCOPED_TRACE(testing::Message() << "weight " << w << " alpha " << sa);
      EXPECT_NEAR(250 * a + 10 * (1 - a), LICE_GETR(p), 1.0);
      EXPECT_NEAR(128 * a + 200 * (1 - a), LICE_GETG(p), 1.0);
      EXPECT_NEAR(3 * a + 90 * (1 - a), LICE_GETB(p), 1.0);
      EXPECT_EQ(255u, LICE_GETA(p));
    }
  }
}

// A bitmap over borrowed memory whose rows are longer than its width, as a
// view into a larger surface would be; the gap columns must never be written.
class SpanBitmap : public LICE_IBitmap
{
public:
  // Allocates span * h pixels, gap columns included. The cast comes first so that the product is
  // computed in size_t rather than int.
  SpanBitmap(int w, int h, int span) : mW(w), mH(h), mSpan(span), mBits((size_t)span * h) {}
  LICE_pixel* getBits() override { return mBits.data(); }
  int getWidth() override { return mW; }
  int getHeight() override { return mH; }
  int getRowSpan() override { return mSpan; }
  // Refusing every resize keeps the dimensions and the pixel storage as constructed.
  bool resize(int, int) override { return false; }
  // Gives the check direct access to the gap columns, which lie at x >= mW in each row.
  std::vector<LICE_pixel>& storage() { return mBits; }

private:
  int mW, mH, mSpan;
  std::vector<LICE_pixel> mBits;
};

// Encodes the source position in red and green, so a pixel fetched from the wrong place compares
// unequal. Positions stay distinct while both coordinates are below 256.
LICE_pixel Marker(int x, int y) { return LICE_RGBA(x & 0xff, y & 0xff, 0x5a, 0xff); }

// One rectangle placement, used for both operations. A fill ignores srcx and srcy and takes srcw
// and srch as its size.
struct ClipCase
{
  const char* why;
  int dstx, dsty;  // where the source rectangle goes
  int srcx, srcy, srcw, srch;
  bool useClip;
  // Read only when useClip is set; otherwise a null clip is passed. The right and bottom edges are
  // exclusive.
  LICE_Rect clip;
};

// The positions are chosen around the 9 x 6 destination and 6 x 8 source that ExpectClippedCopy
// builds; changing those sizes can make a case stop testing what its text says.
const ClipCase kClipCases[] = {
  {"inside", 3, 2, 1, 1, 4, 3, false, {}},
  {"off the left edge", -3, 2, 0, 0, 6, 4, false, {}},
  {"off the top edge", 2, -3, 0, 0, 6, 4, false, {}},
  {"off the right edge", 7, 2, 0, 0, 6, 4, false, {}},
  {"off the bottom edge", 2, 5, 0, 0, 6, 4, false, {}},
  {"over all four edges", -2, -2, 0, 0, 8, 8, false, {}},
  {"entirely left", -10, 0, 0, 0, 6, 4, false, {}},
  {"entirely below", 0, 50, 0, 0, 6, 4, false, {}},
  {"far beyond int range of positions", 2147483000, 2147483000, 0, 0, 6, 4, false, {}},
  {"source rectangle larger than the source", 1, 1, 0, 0, 100, 100, false, {}},
  {"source rectangle starting before the source", 3, 3, -2, -1, 6, 4, false, {}},
  {"source rectangle outside the source", 0, 0, 20, 20, 4, 4, false, {}},
  {"clip in the middle", -2, -2, 0, 0, 8, 8, true, {2, 1, 5, 4}},
  {"clip larger than the destination", -2, -2, 0, 0, 8, 8, true, {-50, -50, 50, 50}},
  {"empty clip", 0, 0, 0, 0, 8, 8, true, {3, 3, 3, 6}},
  {"inverted clip", 0, 0, 0, 0, 8, 8, true, {5, 5, 2, 2}},
  {"zero-sized source rectangle", 0, 0, 0, 0, 0, 4, false, {}},
  {"negative source size", 0, 0, 2, 2, -3, -3, false, {}},
};

// Each destination pixel after the call: the source pixel that lands on it if
// it lies in the source bitmap, the destination and the clip; else unchanged.
void ExpectClippedCopy(const ClipCase& c, bool fill)
{
  // A span of 12 over a width of 9 leaves three gap columns per row.
  const int dw = 9, dh = 6, span = 12, sw = 6, sh = 8;
  // Neither colour can equal a Marker pixel, whose blue is 0x5a, so an unwanted or missing write
  // shows up.
  const LICE_pixel background = LICE_RGBA(9, 9, 9, 255), fillColour = LICE_RGBA(200, 0, 0, 255);
  SpanBitmap dst(dw, dh, span);
  std::fill(dst.storage().begin(), dst.storage().end(), background);
  LICE_MemBitmap src(sw, sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) LICE_PutPixel(&src, x, y, Marker(x, y));

  const LICE_Rect* clip = c.useClip ? &c.clip : nullptr;
  if (fill)
    LICE_FillRect(&dst, c.dstx, c.dsty, c.srcw, c.srch, fillColour, 1.0f, LICE_BLIT_MODE_COPY, clip);
  else
    LICE_Blit(&dst, &src, c.dstx, c.dsty, c.srcx, c.srcy, c.srcw, c.srch, 1.0f, LICE_BLIT_MODE_COPY, clip);

  for (int y = 0; y < dh; ++y)
  {
    // Runs to the span, not the width, so that the gap columns are compared with the background
    // too.
    for (int x = 0; x < span; ++x)
    {
      // Widened before subtracting, so that positions near the limits of int cannot overflow.
      const long long ox = (long long)x - c.dstx, oy = (long long)y - c.dsty;  // offset in the rect
      const long long sx = c.srcx + ox, sy = c.srcy + oy;
      // A zero or negative size needs no special case: no offset is both >= 0 and below it.
      bool lands = x < dw && ox >= 0 && oy >= 0 && ox < c.srcw && oy < c.srch;
      // Only a blit is limited by the source bitmap. In "clip in the middle" the clip admits
      // columns 2 to 4, which map to source columns 4 to 6; column 6 does not exist, so the blit
      // writes columns 2 and 3 while the fill writes all three.
      if (!fill) lands = lands && sx >= 0 && sy >= 0 && sx < sw && sy < sh;
      // With l >= r or t >= b no pixel passes, which covers the empty and inverted clips.
      if (clip) lands = lands && x >= clip->l && x < clip->r && y >= clip->t && y < clip->b;
      const LICE_pixel want = lands ? (fill ? fillColour : Marker((int)sx, (int)sy)) : background;
      ASSERT_EQ(want, dst.storage()[(size_t)y * span + x]) << "at " << x << "," << y;
    }
  }
}

TEST(LiceClip, BlitWritesOnlyWhereSourceDestinationAndClipMeet)
{
  for (const ClipCase& c : kClipCases)
  {
    SCOPED_TRACE(c.why);
    ExpectClippedCopy(c, false);
  }
}

TEST(LiceClip, FillWritesOnlyWhereDestinationAndClipMeet)
{
  for (const ClipCase& c : kClipCases)
  {
    SCOPED_TRACE(c.why);
    ExpectClippedCopy(c, true);
  }
}

TEST(LiceClip, BlendedBlitUsesTheMatchingSourcePixel)
{
  // Alpha mode takes a different code path from the opaque copy: check that
  // it reads the same source pixel for each target pixel.
  LICE_MemBitmap src(4, 4), dst(4, 4);
  // Each pixel gets its own colour, so reading a neighbour by mistake changes the result.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) LICE_PutPixel(&src, x, y, LICE_RGBA(x * 60, y * 60, 0, 255));
  // A black, opaque destination drops the d term from the blend formula, leaving the short form
  // used below.
  LICE_Clear(&dst, LICE_RGBA(0, 0, 0, 255));
  // The source and destination corners differ in both axes, so swapped or ignored offsets would be
  // noticed.
  LICE_Blit(&dst, &src, 1, 2, 2, 1, 2, 2, 0.5f, LICE_BLIT_USE_ALPHA);
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
      // Undoes the offsets of the blit: destination (1, 2) comes from source (2, 1), whose red 120
      // and green 60 become 60 and 30. The value matters only where inside is true.
      const LICE_pixel s = LICE_GetPixel(&src, x + 1, y - 1);
      // a = 128: c = (s * 128 + 127) / 255
      const LICE_pixel want = inside
                                ? LICE_RGBA((LICE_GETR(s) * 128 + 127) / 255, (LICE_GETG(s) * 128 + 127) / 255, 0, 255)
                                : LICE_RGBA(0, 0, 0, 255);
      EXPECT_EQ(want, LICE_GetPixel(&dst, x, y)) << x << "," << y;
    }
  }
}

TEST(LiceBitmap, ResizeRefusesImpossibleSizesWithoutThrowing)
{
  LICE_MemBitmap b(4, 3);
  EXPECT_EQ(4, b.getWidth());
  EXPECT_EQ(4, b.getRowSpan());
  EXPECT_FALSE(b.resize(LICE_MAX_DIMENSION + 1, 2));
  // A refused resize does not keep the old 4 x 3 size; the bitmap ends up empty.
  EXPECT_EQ(0, b.getWidth());
  EXPECT_EQ(0, b.getHeight());
  EXPECT_TRUE(b.resize(2, 2));
  // A negative dimension counts as a successful resize to empty, unlike the oversized one above.
  // The 2 x 2 step before it makes sure there is a size to lose.
  EXPECT_TRUE(b.resize(-5, 7));  // empty
  EXPECT_EQ(0, b.getWidth());
  // An empty bitmap takes blits and fills without touching anything.
  LICE_MemBitmap src(2, 2);
  LICE_Blit(&b, &src, 0, 0, 0, 0, 2, 2, 1.0f, LICE_BLIT_MODE_COPY);
  LICE_FillRect(&b, 0, 0, 2, 2, 0, 1.0f, LICE_BLIT_MODE_COPY);
  // Reading a pixel from an empty bitmap must yield 0.
  EXPECT_EQ(0u, LICE_GetPixel(&b, 0, 0));
}

}  // namespace
