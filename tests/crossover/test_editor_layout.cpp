// The editor the plug-in builds: its seventeen controls in order, where they
// are, what they show and which parameters they work, the images and the
// text style, and what construction, OnGUIOpen and the bypass leave behind.

#include "EditorHost.h"

#include <cmath>
#include <typeinfo>

using namespace editortest;

namespace
{
enum EClass
{
  kBitmap,
  kText,
  kTextKnob,
  kKnob,
  kSwitch
};

struct LayoutRow
{
  EClass cls;
  IRECT rect;
  int imageW, imageH, nFrames;  // 0 for no image
  int param;
  int setting;  // switch click mode; -1 otherwise
};

// The layout as the panel is drawn: rectangles in editor pixels.
const LayoutRow kLayout[kNumLayoutControls] = {
  {kBitmap, IRECT(0, 0, 560, 285), 560, 285, 1, -1, -1},
  {kText, IRECT(503, 264, 553, 284), 0, 0, 0, -1, -1},
  {kTextKnob, IRECT(47, 35, 115, 123), 64, 4096, 64, kGainLow, -1},
  {kTextKnob, IRECT(246, 35, 314, 123), 64, 4096, 64, kGainMid, -1},
  {kTextKnob, IRECT(452, 35, 520, 123), 64, 4096, 64, kGainHigh, -1},
  {kTextKnob, IRECT(147, 110, 215, 198), 64, 4096, 64, kLowFreq, -1},
  {kTextKnob, IRECT(350, 110, 418, 198), 64, 4096, 64, kHighFreq, -1},
  {kKnob, IRECT(190, 203, 254, 267), 64, 4096, 64, kDryWet, -1},
  {kSwitch, IRECT(150, 34, 207, 59), 57, 50, 2, kLowSlope, 1},
  {kSwitch, IRECT(352, 34, 409, 59), 57, 50, 2, kHighSlope, 1},
  {kSwitch, IRECT(52, 144, 109, 169), 57, 100, 4, kLowOut, 1},
  {kSwitch, IRECT(249, 144, 306, 169), 57, 100, 4, kMidOut, 1},
  {kSwitch, IRECT(456, 144, 513, 169), 57, 100, 4, kHighOut, 1},
  {kSwitch, IRECT(79, 180, 111, 212), 32, 64, 2, kLowOn, 2},
  {kSwitch, IRECT(277, 180, 309, 212), 32, 64, 2, kMidOn, 2},
  {kSwitch, IRECT(486, 180, 518, 212), 32, 64, 2, kHighOn, 2},
  {kSwitch, IRECT(411, 219, 443, 251), 32, 64, 2, kBypass, 2},
};

// Normalised defaults from the declared ranges: ((def - min) / (max - min))^(1 / shape).
double NormalizedDefault(int param)
{
  switch (param)
  {
    case kGainLow:
    case kGainMid:
    case kGainHigh: return 60.0 / 80.0;
    case kLowOn:
    case kMidOn:
    case kHighOn:
    case kDryWet: return 1.0;
    case kLowFreq: return std::pow(200.0 / 4950.0, 1.0 / 3.5);
    case kHighFreq: return std::pow(2300.0 / 17800.0, 1.0 / 3.5);
    default: return 0.0;
  }
}

void ExpectEditorStyle(const IText& t)
{
  EXPECT_STREQ(t.mFont, "Arial");
  EXPECT_EQ(t.mSize, 12);
  EXPECT_EQ(t.mColor, IColor(255, 170, 170, 170));
  EXPECT_EQ(t.mTextEntryBGColor, IColor(255, 255, 255, 255));
  EXPECT_EQ(t.mTextEntryFGColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(t.mStyle, 0);
  EXPECT_EQ(t.mAlign, IText::kAlignCenter);
  EXPECT_EQ(t.mOrientation, 0);
  EXPECT_EQ(t.mQuality, 0);
}

using LayoutTest = FileImagesFixture;

TEST_F(LayoutTest, SeventeenControlsInTheirOrderPlacesImagesAndBindings)
{
  ASSERT_EQ(graphics->GetNControls(), kNumLayoutControls);
  EXPECT_EQ(graphics->Width(), 560);
  EXPECT_EQ(graphics->Height(), 285);
  EXPECT_EQ(graphics->FPS(), 30);
  for (int i = 0; i < kNumLayoutControls; ++i)
  {
    SCOPED_TRACE("control " + std::to_string(i));
    const LayoutRow& row = kLayout[i];
    IControl* c = Control(i);
    EXPECT_EQ(c->GetRECT(), row.rect);
    EXPECT_EQ(c->GetTargetRECT(), row.rect);
    EXPECT_EQ(c->ParamIdx(), row.param);
    EXPECT_FALSE(c->IsHidden());
    EXPECT_FALSE(c->IsGrayed());
    EXPECT_EQ(c->GetBlend().mMethod, i == kCtlBackground ? IChannelBlend::kBlendClobber : IChannelBlend::kBlendNone);
    EXPECT_DOUBLE_EQ(c->GetBlend().mWeight, 1.0);

    const IBitmap* bitmap = nullptr;
    switch (row.cls)
    {
      case kBitmap:
        ASSERT_EQ(typeid(*c), typeid(IBitmapControl));
        bitmap = &static_cast<IBitmapControl*>(c)->GetBitmap();
        break;
      case kText:
        ASSERT_EQ(typeid(*c), typeid(ITextControl));
        EXPECT_STREQ(static_cast<ITextControl*>(c)->GetString(), "v1.0.1");
        ExpectEditorStyle(c->GetText());
        break;
      case kTextKnob:
      {
        ASSERT_EQ(typeid(*c), typeid(IKnobMultiControlText));
        auto* k = static_cast<IKnobMultiControlText*>(c);
        bitmap = &k->GetBitmap();
        ExpectEditorStyle(c->GetText());
        EXPECT_EQ(k->GetDirection(), IKnobControl::kVertical);
        EXPECT_DOUBLE_EQ(k->GetGearing(), 4.0);
        EXPECT_FALSE(k->IsPromptDisabled());
        EXPECT_EQ(k->GetTextEntryLength(), 7);
        EXPECT_EQ(k->GetValueTextRECT(), IRECT(row.rect.L, row.rect.B - 20, row.rect.R, row.rect.B));
        EXPECT_EQ(k->GetKnobImageRECT(), IRECT(row.rect.L, row.rect.T, row.rect.L + 64, row.rect.T + 64));
        break;
      }
      case kKnob:
      {
        ASSERT_EQ(typeid(*c), typeid(IKnobMultiControl));
        auto* k = static_cast<IKnobMultiControl*>(c);
        bitmap = &k->GetBitmap();
        EXPECT_EQ(k->GetDirection(), IKnobControl::kVertical);
        EXPECT_DOUBLE_EQ(k->GetGearing(), 4.0);
        break;
      }
      case kSwitch:
        ASSERT_EQ(typeid(*c), typeid(ISwitchControl));
        bitmap = &static_cast<ISwitchControl*>(c)->GetBitmap();
        EXPECT_EQ(static_cast<ISwitchControl*>(c)->GetClickMode(), row.setting);
        break;
    }
    if (bitmap)
    {
      EXPECT_NE(bitmap->mData, nullptr);
      EXPECT_EQ(bitmap->W, row.imageW);
      EXPECT_EQ(bitmap->H, row.imageH);
      EXPECT_EQ(bitmap->N, row.nFrames);
      EXPECT_FALSE(bitmap->mFramesAreHorizontal);
    }
  }
  // Every control outside the background has its own place.
  for (int i = 1; i < kNumLayoutControls; ++i)
    for (int j = i + 1; j < kNumLayoutControls; ++j)
      EXPECT_FALSE(kLayout[i].rect.Intersects(kLayout[j].rect)) << i << " and " << j;
}

TEST_F(LayoutTest, ControlsShareTheirImagesByNumber)
{
  auto image = [&](int idx) { return static_cast<IBitmapControl*>(Control(idx))->GetBitmap().mData; };
  const void* knob = TextKnob(kCtlGainLow)->GetBitmap().mData;
  for (int i = kCtlGainMid; i <= kCtlHighFreq; ++i) EXPECT_EQ(TextKnob(i)->GetBitmap().mData, knob);
  EXPECT_EQ(static_cast<IKnobMultiControl*>(Control(kCtlDryWet))->GetBitmap().mData, knob);
  EXPECT_EQ(image(kCtlLowSlope), image(kCtlHighSlope));
  EXPECT_EQ(image(kCtlLowOut), image(kCtlHighOut));
  EXPECT_EQ(image(kCtlLowOn), image(kCtlBypass));

  // A second instance gets the same decoded images.
  TalvorVeskar* second = new TalvorVeskar(IPlugInstanceInfo());
  EXPECT_EQ(static_cast<IKnobMultiControlText*>(second->GetGUI()->GetControl(kCtlGainLow))->GetBitmap().mData, knob);
  EXPECT_EQ(static_cast<IBitmapControl*>(second->GetGUI()->GetControl(kCtlBackground))->GetBitmap().mData,
            image(kCtlBackground));
  second->release();
}

TEST_F(LayoutTest, EveryBoundControlStartsAtItsParameterDefaultWhichIsAlsoItsOwnDefault)
{
  for (int i = 0; i < kNumLayoutControls; ++i)
  {
    IControl* c = Control(i);
    if (c->ParamIdx() < 0)
    {
      EXPECT_DOUBLE_EQ(c->GetDefaultValue(), -1.0) << "unbound control " << i;
      continue;
    }
    EXPECT_NEAR(c->GetValue(), NormalizedDefault(c->ParamIdx()), 1e-12) << "control " << i;
    EXPECT_NEAR(c->GetDefaultValue(), NormalizedDefault(c->ParamIdx()), 1e-12) << "control " << i;
  }
  EXPECT_NEAR(Control(kCtlLowFreq)->GetValue(), 0.39979, 5e-6);
  EXPECT_NEAR(Control(kCtlHighFreq)->GetValue(), 0.55730, 5e-6);
  EXPECT_TRUE(handler.log.empty()) << "construction tells the host nothing";
}

TEST_F(LayoutTest, OnGUIOpenMarksEveryControlForRedrawingAndSendsNothing)
{
  DrawAll();
  for (int i = 0; i < kNumLayoutControls; ++i) ASSERT_FALSE(Control(i)->IsDirty());
  plug->OnGUIOpen();
  for (int i = 0; i < kNumLayoutControls; ++i) EXPECT_TRUE(Control(i)->IsDirty()) << i;
  IRECT area;
  ASSERT_TRUE(graphics->IsDirty(&area));
  EXPECT_EQ(area, IRECT(0, 0, 560, 285));
  EXPECT_TRUE(handler.log.empty());
}

TEST_F(LayoutTest, BypassGreysOutEveryControlButItselfTheLabelAndTheBackground)
{
  plug->setParamNormalized(kBypass, 1.0);
  for (int i = 0; i < kNumLayoutControls; ++i)
  {
    const bool greyed = i >= kCtlGainLow && i <= kCtlHighOn;
    EXPECT_EQ(Control(i)->IsGrayed(), greyed) << i;
    EXPECT_DOUBLE_EQ(Control(i)->GetBlend().mWeight, greyed ? 0.25 : 1.0) << i;
  }
  plug->setParamNormalized(kBypass, 0.0);
  for (int i = 0; i < kNumLayoutControls; ++i)
  {
    EXPECT_FALSE(Control(i)->IsGrayed()) << i;
    EXPECT_DOUBLE_EQ(Control(i)->GetBlend().mWeight, 1.0) << i;
  }
}

// No images at all: the editor is built the same and says what it missed, in loading order.
class MissingImagesTest : public FileImagesFixture
{
protected:
  void SetUp() override
  {
    ::testing::internal::CaptureStderr();
    FileImagesFixture::SetUp();
    said = ::testing::internal::GetCapturedStderr();
  }
  void WriteImages() override {}
  std::string said;
};

TEST_F(MissingImagesTest, ImagesAreLookedForInTheirOrderAndEveryControlKeepsItsPlace)
{
  size_t at = 0;
  for (const char* id : {"image 100 ", "image 101 ", "image 103 ", "image 104 ", "image 102 "})
  {
    const size_t found = said.find(id, at);
    EXPECT_NE(found, std::string::npos) << id << " after position " << at << " in: " << said;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(said.find(resources + "background.png"), std::string::npos) << "found by base name among the resources";
  ASSERT_EQ(graphics->GetNControls(), kNumLayoutControls);
  for (int i = 0; i < kNumLayoutControls; ++i) EXPECT_EQ(Control(i)->GetRECT(), kLayout[i].rect) << i;

  // It draws, and it works.
  DrawAll();
  Click(95, 196);  // Low On
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 0.0);
  DragUp(200, 250, 10);  // Dry/Wet, from 100 % down... up stays at the top
  EXPECT_DOUBLE_EQ(Param(kDryWet)->Value(), 100.0);
  DragUp(200, 250, -64);
  EXPECT_DOUBLE_EQ(Param(kDryWet)->Value(), 75.0);
  DrawAll();
}
}  // namespace
