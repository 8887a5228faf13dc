// Text placement, colour and clipping, judged from the ink it leaves.

#include "lice/lice_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

const LICE_pixel kBackground = LICE_RGBA(0, 0, 255, 255);

struct Ink
{
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;  // half-open bounding box
  bool any() const { return r >= 0; }
  double centreX() const { return (l + r) / 2.0; }
};

Ink FindInk(LICE_IBitmap* bmp)
{
  Ink ink;
  for (int y = 0; y < bmp->getHeight(); ++y)
  {
    for (int x = 0; x < bmp->getWidth(); ++x)
    {
      if (LICE_GetPixel(bmp, x, y) == kBackground) continue;
      ink.l = std::min(ink.l, x);
      ink.t = std::min(ink.t, y);
      ink.r = std::max(ink.r, x + 1);
      ink.b = std::max(ink.b, y + 1);
    }
  }
  return ink;
}

class LiceText : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(font.Create("Arial", 12, LICE_FONT_REGULAR));
    LICE_Clear(&canvas, kBackground);
  }
  LICE_CachedFont font;
  LICE_MemBitmap canvas{200, 80};
  const LICE_pixel grey = LICE_RGBA(170, 170, 170, 255);
};

TEST_F(LiceText, HangsFromTheTopAndAlignsAcrossTheRectangle)
{
  struct Case
  {
    int align;
    const char* text;
  } cases[] = {
    {LICE_TEXT_ALIGN_CENTER, "v1.0.1"}, {LICE_TEXT_ALIGN_CENTER, "-12.5 dB"}, {LICE_TEXT_ALIGN_CENTER, "18000 Hz"},
    {LICE_TEXT_ALIGN_LEFT, "250 Hz"},   {LICE_TEXT_ALIGN_RIGHT, "250 Hz"},
  };
  const LICE_Rect rect = {60, 30, 128, 50};  // a knob's 68 x 20 value strip
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.text << " align " << c.align);
    LICE_Clear(&canvas, kBackground);
    ASSERT_TRUE(font.DrawText(&canvas, c.text, rect, grey, c.align));
    const Ink ink = FindInk(&canvas);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.l, rect.l);
    EXPECT_LE(ink.r, rect.r);
    EXPECT_GE(ink.t, rect.t) << "nothing above the rectangle's top";
    EXPECT_LE(ink.t, rect.t + 4) << "the text starts at the top, not lower down";
    EXPECT_LE(ink.b, rect.t + 12) << "these texts have no descenders: all ink above the baseline";
    int w = 0, h = 0;
    ASSERT_TRUE(font.MeasureText(c.text, &w, &h));
    EXPECT_EQ(12, h);
    EXPECT_GE(w, ink.r - ink.l);
    EXPECT_LE(w, ink.r - ink.l + 4) << "only side bearings beyond the ink";
    const double rectCentre = (rect.l + rect.r) / 2.0;
    if (c.align == LICE_TEXT_ALIGN_CENTER)
    {
      EXPECT_NEAR(rectCentre, ink.centreX(), 1.5);
    }
    else if (c.align == LICE_TEXT_ALIGN_LEFT)
    {
      EXPECT_LE(ink.l, rect.l + 2);
    }
    else
    {
      EXPECT_GE(ink.r, rect.r - 2);
    }
  }
}

TEST_F(LiceText, InkIsTheColourBlendedOverWhatWasThere)
{
  const LICE_pixel red = LICE_RGBA(255, 0, 0, 255);
  ASSERT_TRUE(font.DrawText(&canvas, "MID 0.0 dB", {10, 10, 190, 30}, red, LICE_TEXT_ALIGN_LEFT));
  int full = 0;
  for (int y = 0; y < 80; ++y)
  {
    for (int x = 0; x < 200; ++x)
    {
      const LICE_pixel p = LICE_GetPixel(&canvas, x, y);
      // Red over blue at coverage a: R = a, B = 255 - a (to rounding), G = 0.
      EXPECT_EQ(0u, LICE_GETG(p));
      EXPECT_NEAR(255.0, (double)LICE_GETR(p) + LICE_GETB(p), 1.0) << x << "," << y;
      EXPECT_EQ(255u, LICE_GETA(p));
      full += LICE_GETR(p) == 255;
    }
  }
  EXPECT_GT(full, 10) << "anti-aliased, yet the stems are solid";

  // A half-transparent colour gives at most half the ink.
  LICE_Clear(&canvas, kBackground);
  ASSERT_TRUE(font.DrawText(&canvas, "MID", {10, 10, 190, 30}, LICE_RGBA(255, 0, 0, 128), LICE_TEXT_ALIGN_LEFT));
  unsigned most = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) most = std::max(most, LICE_GETR(LICE_GetPixel(&canvas, x, y)));
  EXPECT_GE(most, 120u);
  EXPECT_LE(most, 129u);
}

TEST_F(LiceText, ClipRectangleAndBitmapEdgesBoundTheInk)
{
  // Clip to the left half of the text: ink stops at the clip edge.
  const LICE_Rect rect = {40, 20, 160, 40};
  const LICE_Rect clip = {0, 0, 100, 80};
  ASSERT_TRUE(font.DrawText(&canvas, "TalvorVeskar", rect, grey, LICE_TEXT_ALIGN_CENTER, &clip));
  const Ink ink = FindInk(&canvas);
  ASSERT_TRUE(ink.any());
  EXPECT_LE(ink.r, 100);
  EXPECT_LT(ink.l, 90);

  // Rectangles hanging over every edge of the bitmap write nothing outside it
  // (ASan watches the heap block of this exactly sized bitmap).
  LICE_MemBitmap small(30, 10);
  const LICE_Rect over[] = {{-20, 0, 10, 20},           {20, 0, 60, 20},         {0, -8, 30, 12}, {0, 5, 30, 25},
                            {-1000, -1000, -900, -900}, {1000, 1000, 1100, 1100}};
  for (const LICE_Rect& r : over) EXPECT_TRUE(font.DrawText(&small, "WWWWWWW", r, grey, LICE_TEXT_ALIGN_CENTER));
}

// Cap height of Liberation Sans / Arial is 1467 of 2048 font units, the text
// box (ascent + descent) 2288 units: a size of S pixels gives capitals about
// 0.641 S tall (were S the em size, 0.716 S). Hinting moves edges to whole
// pixels, hence the tolerance.
TEST(LiceTextSize, SizeIsTheHeightOfTheTextBox)
{
  for (int size : {12, 24, 40})
  {
    SCOPED_TRACE(size);
    LICE_CachedFont f;
    ASSERT_TRUE(f.Create("Arial", size, LICE_FONT_REGULAR));
    LICE_MemBitmap canvas(200, 100);
    LICE_Clear(&canvas, kBackground);
    ASSERT_TRUE(f.DrawText(&canvas, "H", {0, 10, 200, 90}, LICE_RGBA(255, 255, 255, 255), LICE_TEXT_ALIGN_LEFT));
    const Ink ink = FindInk(&canvas);
    EXPECT_NEAR(size * 1467.0 / 2288.0, ink.b - ink.t, 1.5);
    // The baseline (bottom of the H) lies the ascent (1854 units) below the top.
    EXPECT_NEAR(10 + size * 1854.0 / 2288.0, ink.b, 1.0);
    EXPECT_EQ(ink.b, 10 + f.GetAscent());
  }
}

TEST(LiceTextStyle, BoldIsWiderAndEveryStyleCanBeMade)
{
  int regular = 0, bold = 0, h = 0;
  for (int style : {0, 1, 2, 3})
  {
    LICE_CachedFont f;
    ASSERT_TRUE(f.Create("Arial", 14, style)) << style;
    int w = 0;
    ASSERT_TRUE(f.MeasureText("middle", &w, &h));  // Arial's capitals keep their widths in bold
    if (style == LICE_FONT_REGULAR) regular = w;
    if (style == LICE_FONT_BOLD) bold = w;
  }
  EXPECT_GT(bold, regular);
}

TEST(LiceTextFailure, NoFontMeansFalseAndNoDrawing)
{
  LICE_MemBitmap canvas(50, 20);
  LICE_Clear(&canvas, kBackground);
  const std::string notAFont = std::string(TV_TEST_SOURCE_DIR) + "/test_text.cpp";
  LICE_CachedFont fonts[5];
  EXPECT_FALSE(fonts[0].CreateFromFile("/nonexistent-dir/none.ttf", 12));
  EXPECT_FALSE(fonts[1].CreateFromFile(notAFont.c_str(), 12));
  EXPECT_FALSE(fonts[2].Create("Arial", 0, 0));
  EXPECT_FALSE(fonts[3].Create("", 12, 0));
  // fonts[4] was never created.
  for (LICE_CachedFont& f : fonts)
  {
    EXPECT_FALSE(f.IsValid());
    EXPECT_FALSE(f.DrawText(&canvas, "0.0 dB", {0, 0, 50, 20}, LICE_RGBA(255, 255, 255, 255), LICE_TEXT_ALIGN_CENTER));
    int w = -1, h = -1;
    EXPECT_FALSE(f.MeasureText("0.0 dB", &w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
  }
  EXPECT_FALSE(FindInk(&canvas).any());

  // A font that failed can be made again.
  EXPECT_TRUE(fonts[0].Create("Arial", 12, 0));
  EXPECT_TRUE(fonts[0].DrawText(&canvas, "", {0, 0, 50, 20}, 0, 0)) << "empty text is no failure";
}

}  // namespace
