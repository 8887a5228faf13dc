// Images and drawing: the process-wide image store, missing and broken
// images, frame rows, blending, dirty areas and the redraw.

#include "EditorTestSupport.h"

#include <atomic>
#include <cstdio>
#include <thread>

using editortest::BundleFixture;
using editortest::FrameColour;
using editortest::RecordingPlug;
using editortest::WriteStrip;

namespace
{
// Counts how often the editor goes to the files.
class CountingGraphics : public IGraphics
{
public:
  using IGraphics::IGraphics;
  static std::atomic<int> sDecodes;

protected:
  LICE_IBitmap* OSLoadBitmap(int id, const char* name) override
  {
    ++sDecodes;
    return IGraphics::OSLoadBitmap(id, name);
  }
};
std::atomic<int> CountingGraphics::sDecodes{0};

LICE_pixel Pixel(IGraphics& g, int x, int y) { return LICE_GetPixel(g.GetDrawBitmap(), x, y); }

// A strip whose row r has red 10 r, so a pixel tells which row was drawn.
bool WriteRowStrip(const std::string& path, int w, int h)
{
  LICE_MemBitmap bmp(w, h);
  for (int r = 0; r < h; ++r) LICE_FillRect(&bmp, 0, r, w, 1, LICE_RGBA(10u * r, 0, 0, 255), 1.0f, LICE_BLIT_MODE_COPY);
  return LICE_WritePNG(path.c_str(), &bmp, true);
}

using ImageStoreTest = BundleFixture;

TEST_F(ImageStoreTest, ImageIsDecodedOncePerProcessAndSharedByEveryEditor)
{
  ASSERT_TRUE(WriteStrip(resources + "strip.png", 8, 4, 3));
  CountingGraphics::sDecodes = 0;
  RecordingPlug plugA, plugB;
  CountingGraphics a(&plugA, 100, 100), b(&plugB, 100, 100);
  IBitmap first = a.LoadIBitmap(500, "gui/strip.png", 3, false);
  IBitmap again = a.LoadIBitmap(500, "gui/strip.png", 3, false);
  IBitmap other = b.LoadIBitmap(500, "gui/strip.png", 3, false);
  EXPECT_EQ(CountingGraphics::sDecodes.load(), 1);
  ASSERT_NE(first.mData, nullptr);
  EXPECT_EQ(again.mData, first.mData);
  EXPECT_EQ(other.mData, first.mData) << "a second instance gets the image already decoded";
  EXPECT_EQ(first.W, 8);
  EXPECT_EQ(first.H, 12);
  EXPECT_EQ(first.N, 3);
  EXPECT_FALSE(first.mFramesAreHorizontal);
  // The number is the key: the same file under another number is another image.
  IBitmap another = b.LoadIBitmap(501, "gui/strip.png", 3, false);
  EXPECT_EQ(CountingGraphics::sDecodes.load(), 2);
  EXPECT_NE(another.mData, first.mData);
}

TEST_F(ImageStoreTest, EditorsOnManyThreadsEndWithOneImage)
{
  ASSERT_TRUE(WriteStrip(resources + "strip.png", 64, 64, 16));
  constexpr int kThreads = 6;
  void* seen[kThreads] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&seen, i] {
      IGraphics g(nullptr, 10, 10);
      seen[i] = g.LoadIBitmap(600, "strip.png", 16).mData;
    });
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (void* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST_F(ImageStoreTest, MissingBrokenAndNonPNGImagesGiveNoImageAndSayWhyOnStandardError)
{
  IGraphics g(nullptr, 10, 10);
  ::testing::internal::CaptureStderr();
  IBitmap missing = g.LoadIBitmap(700, "gui/plain.png", 2);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(missing.mData, nullptr);
  EXPECT_EQ(missing.W, 0);
  EXPECT_EQ(missing.H, 0);
  EXPECT_EQ(missing.N, 2);
  EXPECT_NE(said.find(resources + "plain.png"), std::string::npos) << said;

  FILE* f = std::fopen((resources + "plain.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("\x89PNG\r\n\x1a\n but not really", f);
  std::fclose(f);
  ::testing::internal::CaptureStderr();
  IBitmap broken = g.LoadIBitmap(701, "gui/plain.png", 2);
  said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(broken.mData, nullptr);
  EXPECT_FALSE(said.empty()) << "the decoder's message";

  ASSERT_TRUE(WriteStrip(resources + "strip.bmp", 4, 4, 1));
  ASSERT_TRUE(WriteStrip(resources + "upper.PNG", 4, 4, 1));
  EXPECT_EQ(g.LoadIBitmap(702, "gui/strip.bmp").mData, nullptr) << "only PNG names";
  EXPECT_NE(g.LoadIBitmap(703, "gui/upper.PNG").mData, nullptr) << "the extension in any case";
}

TEST_F(ImageStoreTest, MissingImageIsDrawnAsAPlainFill)
{
  RecordingPlug plug;
  IGraphics* g = new IGraphics(&plug, 100, 60);
  ::testing::internal::CaptureStderr();
  g->AttachBackground(710, "gui/plain.png");
  IBitmap none = g->LoadIBitmap(711, "gui/plain.png", 2);
  ::testing::internal::GetCapturedStderr();
  none.W = 20;
  none.H = 40;
  g->AttachControl(new ISwitchControl(&plug, 10, 10, RecordingPlug::kOn, &none));
  plug.AttachGraphics(g);
  EXPECT_EQ(g->GetControl(0)->GetRECT(), IRECT(0, 0, 100, 60)) << "the background still covers the editor";
  IRECT area;
  ASSERT_TRUE(g->IsDirty(&area));
  g->Draw(&area);
  const LICE_pixel bg = Pixel(*g, 50, 50), on = Pixel(*g, 15, 15);
  EXPECT_EQ(LICE_GETA(bg), 255u);
  EXPECT_NE(on, bg) << "the switch shows on its fill";
  // The switch still works.
  IMouseMod left(true);
  g->OnMouseDown(15, 15, &left);
  g->OnMouseUp(15, 15, &left);
  EXPECT_DOUBLE_EQ(plug.GetParam(RecordingPlug::kOn)->Value(), 0.0);
  ASSERT_TRUE(g->IsDirty(&area));
  g->Draw(&area);
  EXPECT_NE(Pixel(*g, 15, 15), on) << "and its fill shows the change";
}

using DrawTest = BundleFixture;

TEST_F(DrawTest, FrameStartsAtTheNearestWholeRow)
{
  // Three frames in ten rows: frame i starts at trunc(0.5 + 10 (i - 1) / 3) = 0, 3, 7.
  ASSERT_TRUE(WriteRowStrip(resources + "strip.png", 4, 10));
  IGraphics g(nullptr, 10, 10);
  g.PrepDraw();
  IBitmap strip = g.LoadIBitmap(800, "strip.png", 3);
  IRECT all(0, 0, 10, 10);
  g.Draw(&all);  // sets the clip
  const int frames[] = {1, 2, 3, 0, 9};
  const unsigned rows[] = {0, 3, 7, 0, 7};
  for (int i = 0; i < 5; ++i)
  {
    IRECT dest(i, 0, i + 1, 1);
    IChannelBlend copy(IChannelBlend::kBlendClobber);
    ASSERT_TRUE(g.DrawBitmap(&strip, &dest, frames[i], &copy));
    EXPECT_EQ(LICE_GETR(Pixel(g, i, 0)), 10 * rows[i]) << "frame " << frames[i];
  }
}

TEST_F(DrawTest, BlendMethodsAndWeights)
{
  ASSERT_TRUE(WriteStrip(resources + "strip.png", 10, 10, 1, 128));  // half-transparent (3, 90, 200)
  IGraphics g(nullptr, 40, 10);
  g.PrepDraw();
  IRECT all(0, 0, 40, 10);
  g.Draw(&all);
  IColor grey(255, 100, 100, 100);
  g.FillIRect(&grey, &all);
  IBitmap strip = g.LoadIBitmap(810, "strip.png");
  IChannelBlend over(IChannelBlend::kBlendNone, 1.0), faded(IChannelBlend::kBlendNone, 0.25),
    copy(IChannelBlend::kBlendClobber, 1.0);
  IRECT r0(0, 0, 10, 10), r1(10, 0, 20, 10), r2(20, 0, 30, 10);
  g.DrawBitmap(&strip, &r0, 1, &over);
  g.DrawBitmap(&strip, &r1, 1, &faded);
  g.DrawBitmap(&strip, &r2, 1, &copy);
  // Over: about half of each; faded: a quarter of that; copy: the image's colour, opaque.
  auto near = [](unsigned got, double want) { return std::abs(static_cast<double>(got) - want) <= 1.5; };
  const double a = 128.0 / 255.0;
  EXPECT_TRUE(near(LICE_GETB(Pixel(g, 5, 5)), 200 * a + 100 * (1 - a))) << LICE_GETB(Pixel(g, 5, 5));
  const double q = a * 0.25;
  EXPECT_TRUE(near(LICE_GETB(Pixel(g, 15, 5)), 200 * q + 100 * (1 - q))) << LICE_GETB(Pixel(g, 15, 5));
  EXPECT_EQ(LICE_GETB(Pixel(g, 25, 5)), 200u);
  EXPECT_EQ(LICE_GETR(Pixel(g, 25, 5)), 3u);
  EXPECT_EQ(Pixel(g, 35, 5), LICE_RGBA(100, 100, 100, 255)) << "nothing outside the rectangles";
}

TEST_F(DrawTest, DirtyAreaIsTheUnionAndTheRedrawStaysInsideIt)
{
  RecordingPlug plug;
  ASSERT_TRUE(WriteStrip(resources + "strip.png", 10, 10, 2));
  IGraphics* g = new IGraphics(&plug, 100, 50);
  IBitmap two = g->LoadIBitmap(820, "strip.png", 2);
  IBitmap back(nullptr, 100, 50, 1);
  g->AttachControl(new IBitmapControl(&plug, IRECT(0, 0, 100, 50), -1, &back, IChannelBlend::kBlendClobber));
  IControl* left = new ISwitchControl(&plug, 10, 10, RecordingPlug::kOn, &two);
  IControl* right = new ISwitchControl(&plug, 60, 20, RecordingPlug::kOut, &two);
  g->AttachControl(left);
  g->AttachControl(right);
  plug.AttachGraphics(g);

  IRECT area;
  ASSERT_TRUE(g->IsDirty(&area));
  EXPECT_EQ(area, IRECT(0, 0, 100, 50)) << "all dirty from the start";
  g->Draw(&area);
  EXPECT_FALSE(g->IsDirty(&area));
  EXPECT_EQ(Pixel(*g, 12, 12), FrameColour(2)) << "On shows frame 2";
  EXPECT_EQ(Pixel(*g, 62, 22), FrameColour(1));

  // Two changes from the plug-in: the union of the two rectangles, drawn twice.
  g->SetParameterFromPlug(RecordingPlug::kOn, 0.0, true);
  g->SetParameterFromPlug(RecordingPlug::kOut, 1.0, true);
  ASSERT_TRUE(g->IsDirty(&area));
  EXPECT_EQ(area, IRECT(10, 10, 70, 30));
  // Scribble outside the area: the redraw must not touch it.
  LICE_PutPixel(g->GetDrawBitmap(), 5, 5, LICE_RGBA(1, 2, 3, 255));
  LICE_PutPixel(g->GetDrawBitmap(), 40, 15, LICE_RGBA(1, 2, 3, 255));
  g->Draw(&area);
  EXPECT_EQ(Pixel(*g, 12, 12), FrameColour(1));
  EXPECT_EQ(Pixel(*g, 62, 22), FrameColour(2));
  EXPECT_EQ(Pixel(*g, 5, 5), LICE_RGBA(1, 2, 3, 255)) << "outside the area";
  EXPECT_NE(Pixel(*g, 40, 15), LICE_RGBA(1, 2, 3, 255)) << "inside the area the background is drawn anew";
  ASSERT_TRUE(g->IsDirty(&area)) << "one further redraw after a change from the plug-in";
  g->Draw(&area);
  EXPECT_FALSE(g->IsDirty(&area));

  // A hidden control is not drawn, and its flag is cleared.
  right->Hide(true);
  ASSERT_TRUE(g->IsDirty(&area));
  g->Draw(&area);
  EXPECT_FALSE(g->IsDirty(&area));
  EXPECT_NE(Pixel(*g, 62, 22), FrameColour(2));

  // A timer tick does the same and reports whether it drew.
  g->SetAllControlsDirty();
  EXPECT_TRUE(g->OnTimerTick());
  EXPECT_FALSE(g->OnTimerTick());
  EXPECT_TRUE(plug.events.empty()) << "drawing sends nothing";
}

TEST_F(DrawTest, TextIsDrawnInItsColourHangingFromTheTopAndMeasured)
{
  IGraphics g(nullptr, 100, 30);
  g.PrepDraw();
  IRECT all(0, 0, 100, 30);
  g.Draw(&all);
  IText style(12, IColor(255, 255, 0, 0), "Arial");
  char empty[] = "";
  char text[] = "250 Hz";
  IRECT r(0, 5, 100, 25);
  EXPECT_TRUE(g.DrawIText(&style, empty, &r, false));
  ASSERT_TRUE(g.DrawIText(&style, text, &r, false));
  int inked = 0, above = 0, minX = 100, maxX = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (LICE_GETR(Pixel(g, x, y)) > 128)
      {
        ++inked;
        if (y < 5 || y >= 5 + 12) ++above;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  EXPECT_GT(inked, 20);
  EXPECT_EQ(above, 0) << "inside the 12-pixel box below the top";
  EXPECT_NEAR((minX + maxX) / 2.0, 50.0, 3.0) << "centred";
  IRECT m(10, 10, 10, 10);
  ASSERT_TRUE(g.DrawIText(&style, text, &m, true));
  EXPECT_EQ(m.H(), 12);
  EXPECT_NEAR(m.W(), maxX - minX + 1, 3);
}
}  // namespace
