// The whole editor drawn offscreen, with test images whose pixels tell which
// frame was drawn, and with the real artwork; both written to PNGs in the
// build tree for a look.

#include "EditorHost.h"

#include <cmath>

using namespace editortest;

namespace
{
// Each channel of a pixel blended at a over a background, as alpha blending does.
bool Blended(LICE_pixel got, LICE_pixel over, LICE_pixel under, double a)
{
  auto ok = [a](unsigned g, unsigned o, unsigned u) { return std::abs(g - (o * a + u * (1 - a))) <= 1.5; };
  return ok(LICE_GETR(got), LICE_GETR(over), LICE_GETR(under)) &&
         ok(LICE_GETG(got), LICE_GETG(over), LICE_GETG(under)) && ok(LICE_GETB(got), LICE_GETB(over), LICE_GETB(under));
}

// Pixels of rect that differ from the background colour.
int Inked(IGraphics* g, const IRECT& r, LICE_pixel background)
{
  int n = 0;
  for (int y = r.T; y < r.B; ++y)
    for (int x = r.L; x < r.R; ++x)
      if (LICE_GetPixel(g->GetDrawBitmap(), x, y) != background) ++n;
  return n;
}

const int kValueKnobControls[] = {kCtlGainLow, kCtlGainMid, kCtlGainHigh, kCtlLowFreq, kCtlHighFreq};

using RenderTest = FileImagesFixture;

TEST_F(RenderTest, EveryControlShowsTheFrameOfItsValueAndTheKnobsTheirText)
{
  // Some values away from the defaults.
  plug->setParamNormalized(kLowOut, 2.0 / 3.0);
  plug->setParamNormalized(kHighSlope, 1.0);
  plug->setParamNormalized(kMidOn, 0.0);
  plug->setParamNormalized(kGainHigh, 0.0);
  plug->OnGUIOpen();
  DrawAll();
  ASSERT_TRUE(
    LICE_WritePNG((std::string(TV_TEST_OUT_DIR) + "/editor_test_images.png").c_str(), graphics->GetDrawBitmap(), true));

  struct Expect
  {
    int control;
    int frame;
  } frames[] = {
    {kCtlGainLow, 48},                      // 0.75: 1 + trunc(0.5 + 0.75 * 63)
    {kCtlGainHigh, 1},  {kCtlLowFreq, 26},  // 0.39979: 1 + trunc(0.5 + 25.19)
    {kCtlHighFreq, 36},                     // 0.55730: 1 + trunc(0.5 + 35.11)
    {kCtlDryWet, 64},   {kCtlLowSlope, 1}, {kCtlHighSlope, 2}, {kCtlLowOut, 3},
    {kCtlMidOut, 1},    {kCtlLowOn, 2},    {kCtlMidOn, 1},     {kCtlBypass, 1},
  };
  for (const Expect& e : frames)
  {
    const IRECT r = Control(e.control)->GetRECT();
    EXPECT_EQ(Pixel(r.L + 3, r.T + 3), FrameColour(e.frame)) << "control " << e.control;
    EXPECT_EQ(Pixel(r.L + 20, r.T + 20), FrameColour(e.frame)) << "control " << e.control;
  }
  // The knobs' image is their top-left 64 x 64; the rest of their rectangle is background and text.
  const IRECT gain = Control(kCtlGainLow)->GetRECT();
  EXPECT_EQ(Pixel(gain.L + 66, gain.T + 10), kBackgroundColour);
  EXPECT_EQ(Pixel(gain.L + 10, gain.T + 66), kBackgroundColour);
  for (int c : kValueKnobControls)
    EXPECT_GT(Inked(graphics, TextKnob(c)->GetValueTextRECT(), kBackgroundColour), 30) << "value text of " << c;
  EXPECT_STREQ(TextKnob(kCtlGainLow)->GetValueText(), "0.0 dB");
  EXPECT_STREQ(TextKnob(kCtlGainHigh)->GetValueText(), "-60.0 dB");
  EXPECT_STREQ(TextKnob(kCtlLowFreq)->GetValueText(), "250 Hz");
  EXPECT_STREQ(TextKnob(kCtlHighFreq)->GetValueText(), "2500 Hz");
  EXPECT_GT(Inked(graphics, Control(kCtlVersion)->GetRECT(), kBackgroundColour), 30) << "the version label";
  // The text is the style's light grey.
  bool grey = false;
  const IRECT strip = TextKnob(kCtlLowFreq)->GetValueTextRECT();
  for (int y = strip.T; y < strip.B && !grey; ++y)
    for (int x = strip.L; x < strip.R && !grey; ++x) grey = Pixel(x, y) == LICE_RGBA(170, 170, 170, 255);
  EXPECT_TRUE(grey);
}

TEST_F(RenderTest, BypassDrawsGreyedControlsAtAQuarterAndTheirTextInFull)
{
  DrawAll();
  const IRECT strip = TextKnob(kCtlGainLow)->GetValueTextRECT();
  const int inkedBefore = Inked(graphics, strip, kBackgroundColour);
  Click(420, 230);  // Bypass
  DrawAll();
  ASSERT_TRUE(LICE_WritePNG((std::string(TV_TEST_OUT_DIR) + "/editor_test_images_bypass.png").c_str(),
                            graphics->GetDrawBitmap(), true));
  struct Expect
  {
    int control;
    int frame;
  } faded[] = {{kCtlGainLow, 48}, {kCtlDryWet, 64}, {kCtlLowSlope, 1}, {kCtlLowOut, 1}, {kCtlHighOn, 2}};
  for (const Expect& e : faded)
  {
    const IRECT r = Control(e.control)->GetRECT();
    EXPECT_TRUE(Blended(Pixel(r.L + 5, r.T + 5), FrameColour(e.frame), kBackgroundColour, 0.25))
      << "control " << e.control << std::hex << " got " << Pixel(r.L + 5, r.T + 5);
  }
  const IRECT bypass = Control(kCtlBypass)->GetRECT();
  EXPECT_EQ(Pixel(bypass.L + 5, bypass.T + 5), FrameColour(2)) << "the bypass button stays fully drawn";
  EXPECT_EQ(Inked(graphics, strip, kBackgroundColour), inkedBefore) << "the value text is not faded";

  Click(420, 230);
  DrawAll();
  const IRECT gain = Control(kCtlGainLow)->GetRECT();
  EXPECT_EQ(Pixel(gain.L + 5, gain.T + 5), FrameColour(48)) << "back to full strength";
}

// The five images of the project's artwork, where the module would find them.
class ArtworkRenderTest : public FileImagesFixture
{
protected:
  void WriteImages() override
  {
    for (const char* name : {"background", "goldknob", "goldbutton", "slopeswitch", "outswitch"})
      ASSERT_TRUE(CopyFile(std::string(TV_GUI_DIR) + "/" + name + ".png", resources + name + ".png")) << name;
  }
};

TEST_F(ArtworkRenderTest, WholeEditorFromTheArtworkHasTextInEveryStrip)
{
  for (int i = 0; i < kNumLayoutControls; ++i)
  {
    if (auto* b = dynamic_cast<IBitmapControl*>(Control(i)))
    {
      ASSERT_NE(b->GetBitmap().mData, nullptr) << i;
    }
  }
  plug->OnGUIOpen();
  DrawAll();
  ASSERT_TRUE(
    LICE_WritePNG((std::string(TV_TEST_OUT_DIR) + "/editor_artwork.png").c_str(), graphics->GetDrawBitmap(), true));
  // The strips hold only background and text: pixels that differ from the background image are text.
  LICE_IBitmap* background =
    static_cast<LICE_IBitmap*>(static_cast<IBitmapControl*>(Control(kCtlBackground))->GetBitmap().mData);
  for (int c : kValueKnobControls)
  {
    const IRECT strip = TextKnob(c)->GetValueTextRECT();
    int text = 0;
    for (int y = strip.T; y < strip.B; ++y)
      for (int x = strip.L; x < strip.R; ++x)
        if (Pixel(x, y) != LICE_GetPixel(background, x, y)) ++text;
    EXPECT_GT(text, 30) << "value text of control " << c;
  }
  // And the knobs are drawn over the background.
  const IRECT knob = TextKnob(kCtlGainLow)->GetKnobImageRECT();
  int changed = 0;
  for (int y = knob.T; y < knob.B; ++y)
    for (int x = knob.L; x < knob.R; ++x)
      if (Pixel(x, y) != LICE_GetPixel(background, x, y)) ++changed;
  EXPECT_GT(changed, 64 * 64 / 4);
}
}  // namespace
