// Draws the editor panel from gui/*.png at the parameters' defaults, the way
// the editor composes it (background copied, controls blended, value texts in
// 12 px light grey), into editor_preview.png and, with every control but the
// bypass at a quarter, editor_preview_bypass.png. A tool for judging the
// artwork with the real text renderer; not a test.
//
//   editor_preview [gui-dir] [out-dir]

#include "crossover/version.h"
#include "lice/lice_png.h"
#include "lice/lice_text.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{

struct Control
{
  int image;  // index into the images
  int frames;
  double value;  // normalised
  int x, y;
  const char* text;  // value text under the knob, or null
  int r, b;          // control rectangle's right and bottom (for the text)
};

int FrameOf(double value, int frames)
{
  int i = 1 + (int)(0.5 + value * (frames - 1));
  return i < 1 ? 1 : (i > frames ? frames : i);
}

}  // namespace

int main(int argc, char** argv)
{
  const std::string gui = argc > 1 ? argv[1] : TV_GUI_DIR;
  const std::string out = argc > 2 ? argv[2] : TV_PREVIEW_OUT_DIR;
  const char* names[] = {"background", "goldknob", "goldbutton", "slopeswitch", "outswitch"};
  std::unique_ptr<LICE_IBitmap> img[5];
  for (int i = 0; i < 5; ++i)
  {
    img[i].reset(LICE_LoadPNG((gui + "/" + names[i] + ".png").c_str()));
    if (!img[i])
    {
      std::fprintf(stderr, "cannot load %s\n", names[i]);
      return 1;
    }
  }
  enum
  {
    kBg,
    kKnob,
    kButton,
    kSlope,
    kOut
  };
  const Control controls[] = {
    {kKnob, 64, 0.75, 47, 35, "0.0 dB", 115, 123},
    {kKnob, 64, 0.75, 246, 35, "0.0 dB", 314, 123},
    {kKnob, 64, 0.75, 452, 35, "0.0 dB", 520, 123},
    {kKnob, 64, 0.39979, 147, 110, "250 Hz", 215, 198},
    {kKnob, 64, 0.55730, 350, 110, "2500 Hz", 418, 198},
    {kKnob, 64, 1.0, 190, 203, nullptr, 0, 0},
    {kSlope, 2, 0, 150, 34, nullptr, 0, 0},
    {kSlope, 2, 0, 352, 34, nullptr, 0, 0},
    {kOut, 4, 0, 52, 144, nullptr, 0, 0},
    {kOut, 4, 0, 249, 144, nullptr, 0, 0},
    {kOut, 4, 0, 456, 144, nullptr, 0, 0},
    {kButton, 2, 1, 79, 180, nullptr, 0, 0},
    {kButton, 2, 1, 277, 180, nullptr, 0, 0},
    {kButton, 2, 1, 486, 180, nullptr, 0, 0},
  };
  LICE_CachedFont font;
  if (!font.Create("Arial", 12, LICE_FONT_REGULAR)) return 1;
  const LICE_pixel grey = LICE_RGBA(170, 170, 170, 255);

  for (bool bypass : {false, true})
  {
    LICE_MemBitmap panel(560, 285);
    LICE_Blit(&panel, img[kBg].get(), 0, 0, 0, 0, 560, 285, 1.0f, LICE_BLIT_MODE_COPY);
    const float weight = bypass ? 0.25f : 1.0f;
    for (const Control& c : controls)
    {
      LICE_IBitmap* b = img[c.image].get();
      const int h = b->getHeight() / c.frames;
      const int f = FrameOf(c.value, c.frames);
      const int top = (int)(0.5 + (double)b->getHeight() * (f - 1) / c.frames);
      LICE_Blit(&panel, b, c.x, c.y, 0, top, b->getWidth(), h, weight, LICE_BLIT_USE_ALPHA);
      if (c.text) font.DrawText(&panel, c.text, {c.x, c.b - 20, c.r, c.b}, grey, LICE_TEXT_ALIGN_CENTER);
    }
    LICE_IBitmap* button = img[kButton].get();
    LICE_Blit(&panel, button, 411, 219, 0, bypass ? 32 : 0, 32, 32, 1.0f, LICE_BLIT_USE_ALPHA);
    font.DrawText(&panel, "v" TV_VERSION_STRING, {503, 264, 553, 284}, grey, LICE_TEXT_ALIGN_CENTER);
    const std::string path = out + (bypass ? "/editor_preview_bypass.png" : "/editor_preview.png");
    if (!LICE_WritePNG(path.c_str(), &panel, false)) return 1;
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
