// The editor's five images as committed in gui/: file format, sizes and
// frame counts, and what each frame must show for the controls to read right.

#include "lice/lice_png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct ImageInfo
{
  const char* file;
  int width, height, frames;
};

const ImageInfo kImages[] = {
  {"background.png", 560, 285, 1}, {"goldknob.png", 64, 4096, 64}, {"goldbutton.png", 32, 64, 2},
  {"slopeswitch.png", 57, 50, 2},  {"outswitch.png", 57, 100, 4},
};

std::string GuiPath(const char* file) { return std::string(TV_GUI_DIR) + "/" + file; }

uint32_t BigEndian32(const unsigned char* p)
{
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

TEST(Artwork, FilesAreEightBitRgbaNotInterlacedWithWholeFrames)
{
  for (const ImageInfo& img : kImages)
  {
    SCOPED_TRACE(img.file);
    unsigned char head[33] = {};
    FILE* f = std::fopen(GuiPath(img.file).c_str(), "rb");
    ASSERT_NE(nullptr, f);
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    ASSERT_EQ(sizeof head, got);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_EQ(0, std::memcmp(head, signature, 8));
    EXPECT_EQ(13u, BigEndian32(head + 8));
    EXPECT_EQ(0, std::memcmp(head + 12, "IHDR", 4));
    EXPECT_EQ((uint32_t)img.width, BigEndian32(head + 16));
    EXPECT_EQ((uint32_t)img.height, BigEndian32(head + 20));
    EXPECT_EQ(8, head[24]) << "bit depth";
    EXPECT_EQ(6, head[25]) << "colour type RGBA";
    EXPECT_EQ(0, head[28]) << "interlace";
    EXPECT_EQ(0, img.height % img.frames);

    std::unique_ptr<LICE_IBitmap> bmp(LICE_LoadPNG(GuiPath(img.file).c_str()));
    ASSERT_NE(nullptr, bmp);
    EXPECT_EQ(img.width, bmp->getWidth());
    EXPECT_EQ(img.height, bmp->getHeight());
  }
}

class ArtworkImages : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    for (int i = 0; i < 5; ++i) sImages[i].reset(LICE_LoadPNG(GuiPath(kImages[i].file).c_str()));
  }
  static void TearDownTestSuite()
  {
    for (auto& img : sImages) img.reset();
  }
  void SetUp() override
  {
    for (auto& img : sImages) ASSERT_NE(nullptr, img);
  }
  static LICE_IBitmap* Background() { return sImages[0].get(); }
  static LICE_IBitmap* Knob() { return sImages[1].get(); }
  static LICE_IBitmap* Button() { return sImages[2].get(); }
  static LICE_IBitmap* Slope() { return sImages[3].get(); }
  static LICE_IBitmap* Out() { return sImages[4].get(); }
  static std::unique_ptr<LICE_IBitmap> sImages[5];
};
std::unique_ptr<LICE_IBitmap> ArtworkImages::sImages[5];

double Luminance(LICE_pixel p) { return 0.299 * LICE_GETR(p) + 0.587 * LICE_GETG(p) + 0.114 * LICE_GETB(p); }

// Mean luminance of columns [x0, x1) of rows [y0, y1), weighted by alpha.
double MeanLuminance(LICE_IBitmap* bmp, int x0, int x1, int y0, int y1)
{
  double sum = 0, weight = 0;
  for (int y = y0; y < y1; ++y)
  {
    for (int x = x0; x < x1; ++x)
    {
      const LICE_pixel p = LICE_GetPixel(bmp, x, y);
      sum += Luminance(p) * LICE_GETA(p);
      weight += LICE_GETA(p);
    }
  }
  return weight > 0 ? sum / weight : 0;
}

TEST_F(ArtworkImages, BackgroundIsOpaque)
{
  for (int y = 0; y < 285; ++y)
    for (int x = 0; x < 560; ++x) ASSERT_EQ(255u, LICE_GETA(LICE_GetPixel(Background(), x, y)));
}

// The five value knobs write 12 px text hanging from the top of the bottom 20
// rows of their 68 x 88 rectangles: under the text box the ground is one colour.
TEST_F(ArtworkImages, ValueTextLiesOnAPlainGround)
{
  const int knobs[][4] = {
    {47, 35, 115, 123}, {246, 35, 314, 123}, {452, 35, 520, 123}, {147, 110, 215, 198}, {350, 110, 418, 198},
  };
  for (const auto& k : knobs)
  {
    SCOPED_TRACE(testing::Message() << "knob at " << k[0] << "," << k[1]);
    const LICE_pixel ground = LICE_GetPixel(Background(), k[0], k[3] - 20);
    for (int y = k[3] - 20; y < k[3] - 20 + 12; ++y)
      for (int x = k[0]; x < k[2]; ++x) ASSERT_EQ(ground, LICE_GetPixel(Background(), x, y)) << x << "," << y;
    // and it is dark, for light-grey text
    EXPECT_LT(Luminance(ground), 60.0);
  }
}

// Frame k (from 1) of the 64 turns the pointer to -135 + 270 (k - 1) / 63
// degrees. The pointer is the dark engraving on the bright cap: its centroid
// between radius 6 and 18 gives its direction.
TEST_F(ArtworkImages, KnobPointerTurnsEvenlyOver270Degrees)
{
  const double pi = 3.14159265358979323846;
  for (int frame = 0; frame < 64; ++frame)
  {
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < 64; ++y)
    {
      for (int x = 0; x < 64; ++x)
      {
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 32, r = std::hypot(dx, dy);
        const LICE_pixel p = LICE_GetPixel(Knob(), x, frame * 64 + y);
        if (r > 32)
        {
          ASSERT_EQ(0u, LICE_GETA(p)) << "outside the knob, frame " << frame + 1 << " at " << x << "," << y;
        }
        if (r < 6 || r > 18) continue;
        ASSERT_EQ(255u, LICE_GETA(p)) << "the cap is solid";
        const double w = std::max(0.0, 120.0 - LICE_GETR(p));
        sx += w * dx;
        sy += w * dy;
        sw += w;
      }
    }
    ASSERT_GT(sw, 0) << "a visible pointer in frame " << frame + 1;
    const double degrees = std::atan2(sx, -sy) * 180 / pi;
    EXPECT_NEAR(-135.0 + 270.0 * frame / 63, degrees, 2.0) << "frame " << frame + 1;
  }
}

// Frame k lights zone k and leaves every other zone as it looks unselected;
// the zones are the click zones, split at the boundary columns.
void ExpectZoneFrames(LICE_IBitmap* strip, const std::vector<int>& edges)
{
  const int n = (int)edges.size() + 1, h = strip->getHeight() / n, w = strip->getWidth();
  std::vector<int> starts = {0}, ends;
  for (int e : edges)
  {
    ends.push_back(e);
    starts.push_back(e + 1);
  }
  ends.push_back(w);
  for (int frame = 0; frame < n; ++frame)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
    for (int zone = 0; zone < n; ++zone)
    {
      const double lit = MeanLuminance(strip, starts[zone], ends[zone], frame * h, frame * h + h);
      if (zone == frame)
      {
        for (int other = 0; other < n; ++other)
        {
          if (other == frame) continue;
          EXPECT_GT(lit, 2.0 * MeanLuminance(strip, starts[other], ends[other], frame * h, frame * h + h))
            << "zone " << zone + 1 << " stands out";
        }
        continue;
      }
      // An unselected zone is the same in every frame that does not select it.
      const int ref = zone == 0 ? 1 : 0;
      for (int y = 0; y < h; ++y)
        for (int x = starts[zone]; x < ends[zone]; ++x)
          ASSERT_EQ(LICE_GetPixel(strip, x, ref * h + y), LICE_GetPixel(strip, x, frame * h + y))
            << "zone " << zone + 1 << " at " << x << "," << y;
    }
    // The boundary columns are the same in every frame.
    for (int e : edges)
      for (int y = 0; y < h; ++y)
        ASSERT_EQ(LICE_GetPixel(strip, e, y), LICE_GetPixel(strip, e, frame * h + y)) << "column " << e;
  }
}

TEST_F(ArtworkImages, SlopeSwitchLightsTheClickedHalf) { ExpectZoneFrames(Slope(), {28}); }

TEST_F(ArtworkImages, OutputSelectorLightsTheClickedQuarter) { ExpectZoneFrames(Out(), {14, 28, 42}); }

TEST_F(ArtworkImages, ButtonIsLitWhenOn)
{
  const double off = MeanLuminance(Button(), 8, 24, 8, 24);
  const double on = MeanLuminance(Button(), 8, 24, 32 + 8, 32 + 24);
  EXPECT_GT(on, off + 80);
  // Round: the corners are transparent in both frames.
  for (int y : {0, 31, 32, 63})
    for (int x : {0, 31}) EXPECT_EQ(0u, LICE_GETA(LICE_GetPixel(Button(), x, y)));
}

}  // namespace
