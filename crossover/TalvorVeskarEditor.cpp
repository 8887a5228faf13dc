// The editor: a fixed 560 x 285 panel drawn from five images.
//
//   #   control                  place / rectangle      image  parameter
//   0   background               0, 0, 560, 285          100    -
//   1   version label            503, 264, 553, 284      -      -
//   2-6 value knobs (68 x 88)    see kValueKnobs         101    0, 1, 2, 11, 12
//   7   dry/wet knob             (190, 203)              101    13
//   8-9 slope switches           (150, 34) (352, 34)     103    9, 10
//   10-12 output selectors       (52|249|456, 144)       104    6, 7, 8
//   13-16 band and bypass buttons                        102    3, 4, 5, 14

#include "crossover/IKnobMultiControlText.h"
#include "crossover/TalvorVeskar.h"
#include "crossover/version.h"
#include "iplug/IGraphics.h"

namespace
{
constexpr int kEditorWidth = 560;
constexpr int kEditorHeight = 285;

struct EditorImage
{
  int id;
  const char* name;
  int nFrames;
  int width, height;  // of the whole strip, as the artwork is made
};
constexpr EditorImage kBackground = {100, "gui/background.png", 1, 560, 285};
constexpr EditorImage kKnob = {101, "gui/goldknob.png", 64, 64, 4096};
constexpr EditorImage kButton = {102, "gui/goldbutton.png", 2, 32, 64};
constexpr EditorImage kSlopeSwitch = {103, "gui/slopeswitch.png", 2, 57, 50};
constexpr EditorImage kOutSwitch = {104, "gui/outswitch.png", 4, 57, 100};

// An image that cannot be had still takes its place, so every control keeps
// its rectangle and works; the editor draws a plain fill there.
IBitmap LoadImage(IGraphics* graphics, const EditorImage& image)
{
  IBitmap bitmap = graphics->LoadIBitmap(image.id, image.name, image.nFrames, false);
  if (!bitmap.mData)
  {
    bitmap.W = image.width;
    bitmap.H = image.height;
  }
  return bitmap;
}

struct ValueKnob
{
  IRECT rect;
  int param;
};
const ValueKnob kValueKnobs[] = {
  {IRECT(47, 35, 115, 123), kGainLow},   {IRECT(246, 35, 314, 123), kGainMid},   {IRECT(452, 35, 520, 123), kGainHigh},
  {IRECT(147, 110, 215, 198), kLowFreq}, {IRECT(350, 110, 418, 198), kHighFreq},
};

struct Place
{
  int x, y, param;
};
const Place kSlopeSwitches[] = {{150, 34, kLowSlope}, {352, 34, kHighSlope}};
const Place kOutSwitches[] = {{52, 144, kLowOut}, {249, 144, kMidOut}, {456, 144, kHighOut}};
const Place kButtons[] = {{79, 180, kLowOn}, {277, 180, kMidOn}, {486, 180, kHighOn}, {411, 219, kBypass}};
}  // namespace

IGraphics* TalvorVeskar::MakeEditor()
{
  IGraphics* graphics = MakeGraphics(this, kEditorWidth, kEditorHeight, 0);

  // Without its image the background still covers the panel.
  graphics->AttachBackground(kBackground.id, kBackground.name);
  IBitmap knob = LoadImage(graphics, kKnob);

  IText textStyle(12, IColor(255, 170, 170, 170), "Arial", IText::kStyleNormal, IText::kAlignCenter, 0,
                  IText::kQualityDefault, DEFAULT_TEXT_ENTRY_BGCOLOR, DEFAULT_TEXT_ENTRY_FGCOLOR);

  graphics->AttachControl(new ITextControl(this, IRECT(503, 264, 553, 284), &textStyle, "v" TV_VERSION_STRING));
  for (const ValueKnob& k : kValueKnobs)
    graphics->AttachControl(new IKnobMultiControlText(this, k.rect, k.param, &knob, &textStyle));
  graphics->AttachControl(new IKnobMultiControl(this, 190, 203, kDryWet, &knob, IKnobControl::kVertical, 4.0));

  IBitmap slope = LoadImage(graphics, kSlopeSwitch);
  for (const Place& p : kSlopeSwitches)
    graphics->AttachControl(new ISwitchControl(this, p.x, p.y, p.param, &slope, ISwitchControl::kZonesLeftToRight));

  IBitmap out = LoadImage(graphics, kOutSwitch);
  for (const Place& p : kOutSwitches)
    graphics->AttachControl(new ISwitchControl(this, p.x, p.y, p.param, &out, ISwitchControl::kZonesLeftToRight));

  IBitmap button = LoadImage(graphics, kButton);
  for (const Place& p : kButtons)
    graphics->AttachControl(new ISwitchControl(this, p.x, p.y, p.param, &button, ISwitchControl::kStep));

  return graphics;
}

void TalvorVeskar::OnGUIOpen()
{
  if (IGraphics* graphics = GetGUI()) graphics->SetAllControlsDirty();
}
