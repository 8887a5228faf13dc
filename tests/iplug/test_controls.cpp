// The control classes on their own: frame choice, switch zones, knob drags,
// values from the plug-in, wheel, double click and grey-out.

#include "EditorTestSupport.h"

#include "iplug/IControl.h"

#include <cmath>
#include <limits>
#include <memory>

using editortest::HostEvent;
using editortest::RecordingPlug;

namespace
{
// An image-less bitmap record: only the sizes matter to these rules.
IBitmap Strip(int w, int h, int n) { return IBitmap(nullptr, w, h, n, false); }

struct FrameCase
{
  double value;
  int nFrames;
  int frame;
  const char* why;
};

TEST(FrameForValue, NearestFrameUpperOnTheHalfAndLimitedToTheStrip)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FrameCase cases[] = {
    {0.0, 64, 1, "lowest value, first frame"},
    {1.0, 64, 64, "highest value, last frame"},
    {0.5, 64, 33, "0.5 lies half-way between frames 32 and 33: the upper one"},
    {1.0 / 3.0, 4, 2, "output 1 of four"},
    {2.0 / 3.0, 4, 3, "output 2 of four"},
    {0.125, 5, 2, "exactly half-way between frames 1 and 2"},
    {0.375, 5, 3, "exactly half-way between frames 2 and 3"},
    {0.124, 5, 1, "just below half-way"},
    {0.5, 2, 2, "a two-frame switch at one half"},
    {0.49, 2, 1, "a two-frame switch below one half"},
    {-0.3, 64, 1, "below the range"},
    {1.7, 64, 64, "above the range"},
    {1e300, 64, 64, "far above the range"},
    {nan, 64, 1, "not a number"},
    {0.7, 1, 1, "a single frame"},
    {0.7, 0, 1, "no frame count"},
  };
  for (const FrameCase& c : cases) EXPECT_EQ(IBitmapControl::FrameForValue(c.value, c.nFrames), c.frame) << c.why;
}

// A switch on its own, its parameter being parameter 3 of the recorder.
struct SwitchFixture : ::testing::Test
{
  RecordingPlug plug;
  std::unique_ptr<ISwitchControl> MakeSwitch(int x, int y, const IBitmap& strip, int mode)
  {
    return std::make_unique<ISwitchControl>(&plug, x, y, RecordingPlug::kOut, &strip, mode);
  }
};

struct ZoneCase
{
  int offset;     // from L (or T)
  double result;  // -1: unchanged
};

void CheckZones(SwitchFixture& f, ISwitchControl& sw, const ZoneCase* cases, size_t n, bool vertical)
{
  const IRECT r = sw.GetRECT();
  for (size_t i = 0; i < n; ++i)
  {
    const ZoneCase& c = cases[i];
    // Start from each end, so that "unchanged" and every result are told apart.
    for (double start : {0.0, 1.0, 0.5})
    {
      sw.SetValue(start);
      f.plug.events.clear();
      IMouseMod left(true);
      const int x = vertical ? r.L + 5 : r.L + c.offset;
      const int y = vertical ? r.T + c.offset : r.T + 5;
      sw.OnMouseDown(x, y, &left);
      const double expected = c.result < 0 ? start : c.result;
      EXPECT_DOUBLE_EQ(sw.GetValue(), expected) << "offset " << c.offset << " from " << start;
      // Every press sends its value, also when it changed nothing.
      ASSERT_EQ(f.plug.events.size(), 1u);
      EXPECT_EQ(f.plug.events[0].kind, HostEvent::kPerform);
      EXPECT_DOUBLE_EQ(f.plug.events[0].value, expected);
    }
  }
}

TEST_F(SwitchFixture, SlopeSwitchColumnsAndItsDeadColumns)
{
  IBitmap slope = Strip(57, 50, 2);
  auto sw = MakeSwitch(150, 34, slope, ISwitchControl::kZonesLeftToRight);
  EXPECT_EQ(sw->GetRECT(), IRECT(150, 34, 207, 59));
  // w = 57 / 2 = 28: zones are the open bands (L, L+28) and (L+28, L+56).
  const ZoneCase cases[] = {{0, -1}, {1, 0.0}, {27, 0.0}, {28, -1}, {29, 1.0}, {55, 1.0}, {56, -1}};
  CheckZones(*this, *sw, cases, sizeof(cases) / sizeof(cases[0]), false);
}

TEST_F(SwitchFixture, OutputSelectorColumnsAndItsDeadColumns)
{
  IBitmap out = Strip(57, 100, 4);
  auto sw = MakeSwitch(52, 144, out, ISwitchControl::kZonesLeftToRight);
  EXPECT_EQ(sw->GetRECT(), IRECT(52, 144, 109, 169));
  // w = 57 / 4 = 14.
  const ZoneCase cases[] = {{0, -1},         {1, 0.0},  {13, 0.0},       {14, -1},        {15, 1.0 / 3.0},
                            {27, 1.0 / 3.0}, {28, -1},  {29, 2.0 / 3.0}, {41, 2.0 / 3.0}, {42, -1},
                            {43, 1.0},       {55, 1.0}, {56, -1}};
  CheckZones(*this, *sw, cases, sizeof(cases) / sizeof(cases[0]), false);
}

TEST_F(SwitchFixture, StackedZonesRunTopToBottomAndLeaveTheRemainderDead)
{
  IBitmap slope = Strip(57, 50, 2);
  auto sw = MakeSwitch(10, 10, slope, ISwitchControl::kZonesTopToBottom);
  // h = 25 / 2 = 12: zones (T, T+12) and (T+12, T+24); row T+24 is left over.
  const ZoneCase cases[] = {{0, -1}, {1, 0.0}, {11, 0.0}, {12, -1}, {13, 1.0}, {23, 1.0}, {24, -1}};
  CheckZones(*this, *sw, cases, sizeof(cases) / sizeof(cases[0]), true);
}

TEST_F(SwitchFixture, SteppingSwitchWrapsAfterItsLastFrame)
{
  IMouseMod left(true);
  IBitmap button = Strip(32, 64, 2);
  auto b = MakeSwitch(0, 0, button, ISwitchControl::kStep);
  const double twoFrames[] = {1.0, 0.0, 1.0};
  for (double expected : twoFrames)
  {
    b->OnMouseDown(5, 5, &left);
    EXPECT_DOUBLE_EQ(b->GetValue(), expected);
  }

  IBitmap four = Strip(57, 100, 4);
  auto s = MakeSwitch(0, 0, four, 7);  // any mode but 0 and 1 steps
  const double fourFrames[] = {1.0 / 3.0, 2.0 / 3.0, 1.0, 0.0};
  for (double expected : fourFrames)
  {
    s->OnMouseDown(5, 5, &left);
    EXPECT_NEAR(s->GetValue(), expected, 1e-12);
  }
}

TEST_F(SwitchFixture, DoubleClickIsOneMorePress)
{
  IMouseMod left(true);
  IBitmap button = Strip(32, 64, 2);
  auto b = MakeSwitch(0, 0, button, ISwitchControl::kStep);
  b->OnMouseDown(5, 5, &left);
  b->OnMouseDblClick(5, 5, &left);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.0) << "flipped twice";

  IBitmap out = Strip(57, 100, 4);
  auto sel = MakeSwitch(0, 0, out, ISwitchControl::kZonesLeftToRight);
  sel->OnMouseDblClick(30, 5, &left);
  EXPECT_DOUBLE_EQ(sel->GetValue(), 2.0 / 3.0) << "a double click in a zone selects it";
}

struct KnobCase
{
  int pixelsUp;
  bool shift, control;
  double value;
  int frame;
};

TEST(KnobDrag, ValueFollowsTheVerticalMovementWithGearing)
{
  // The dry/wet knob: 64 high, gearing 4: 1/256 per pixel, 1/2560 with shift or control.
  IBitmap knob = Strip(64, 4096, 64);
  const KnobCase cases[] = {
    {128, false, false, 0.5, 33}, {128, true, false, 0.05, 4},  {128, false, true, 0.05, 4},
    {256, false, false, 1.0, 64}, {64, false, false, 0.25, 17},
  };
  for (const KnobCase& c : cases)
  {
    RecordingPlug plug;
    IKnobMultiControl k(&plug, 190, 203, RecordingPlug::kGain, &knob);
    EXPECT_EQ(k.GetRECT(), IRECT(190, 203, 254, 267));
    IMouseMod mod(true, false, c.shift, c.control);
    for (int i = 0; i < c.pixelsUp; ++i) k.OnMouseDrag(200, 230 - i, 0, -1, &mod);
    EXPECT_NEAR(k.GetValue(), c.value, 1e-12) << c.pixelsUp << " px, shift " << c.shift << " control " << c.control;
    EXPECT_EQ(IBitmapControl::FrameForValue(k.GetValue(), knob.N), c.frame);
    ASSERT_EQ(plug.events.size(), static_cast<size_t>(c.pixelsUp)) << "every step is sent";
    EXPECT_DOUBLE_EQ(plug.events.back().value, k.GetValue());
  }
}

TEST(KnobDrag, StopsAtTheEndsAndTurnsBackAtOnce)
{
  RecordingPlug plug;
  IBitmap knob = Strip(64, 4096, 64);
  IKnobMultiControl k(&plug, 0, 0, RecordingPlug::kGain, &knob);
  IMouseMod left(true);
  k.OnMouseDrag(0, 0, 0, -1000, &left);
  EXPECT_DOUBLE_EQ(k.GetValue(), 1.0);
  k.OnMouseDrag(0, 0, 0, 1, &left);
  EXPECT_DOUBLE_EQ(k.GetValue(), 1.0 - 1.0 / 256.0);
  k.OnMouseDrag(0, 0, 0, 5000, &left);
  EXPECT_DOUBLE_EQ(k.GetValue(), 0.0);
  k.OnMouseDrag(0, 0, 0, -2, &left);
  EXPECT_DOUBLE_EQ(k.GetValue(), 2.0 / 256.0);
}

TEST(KnobDrag, HorizontalKnobFollowsTheWidthAndIgnoresVerticalMovement)
{
  RecordingPlug plug;
  IBitmap knob = Strip(64, 4096, 64);
  IKnobMultiControl k(&plug, 0, 0, RecordingPlug::kGain, &knob, IKnobControl::kHorizontal, 2.0);
  IMouseMod left(true);
  k.OnMouseDrag(0, 0, 32, -50, &left);
  EXPECT_DOUBLE_EQ(k.GetValue(), 32.0 / 64.0 / 2.0);
}

struct ControlFixture : ::testing::Test
{
  RecordingPlug plug;
  IBitmap strip = Strip(10, 40, 4);
  IBitmapControl control{&plug, IRECT(0, 0, 10, 10), RecordingPlug::kGain, &strip};
};

TEST_F(ControlFixture, FirstValueFromThePlugInIsAlsoTheDefault)
{
  EXPECT_DOUBLE_EQ(control.GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(control.GetDefaultValue(), -1.0);
  control.SetValueFromPlug(0.75);
  EXPECT_DOUBLE_EQ(control.GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(control.GetDefaultValue(), 0.75);
  control.SetValueFromPlug(0.25);
  EXPECT_DOUBLE_EQ(control.GetDefaultValue(), 0.75) << "only the first value";
  EXPECT_TRUE(plug.events.empty()) << "values from the plug-in are never sent back";
}

TEST_F(ControlFixture, ChangedValueFromThePlugInIsDrawnOnceMore)
{
  control.SetValueFromPlug(0.5);
  control.SetClean();
  ASSERT_FALSE(control.IsDirty());
  control.SetValueFromPlug(0.5);
  EXPECT_FALSE(control.IsDirty()) << "an equal value changes nothing";
  control.SetValueFromPlug(0.6);
  EXPECT_TRUE(control.IsDirty());
  control.SetClean();
  EXPECT_TRUE(control.IsDirty()) << "one further redraw";
  control.SetClean();
  EXPECT_FALSE(control.IsDirty());
}

TEST_F(ControlFixture, SetDirtyClampsAndSendsOnlyWhenPushed)
{
  control.SetValue(1.5);
  control.SetDirty(false);
  EXPECT_DOUBLE_EQ(control.GetValue(), 1.0);
  EXPECT_TRUE(plug.events.empty());
  control.SetValue(-0.5);
  control.SetDirty(true);
  EXPECT_DOUBLE_EQ(control.GetValue(), 0.0);
  ASSERT_EQ(plug.events.size(), 1u);
  EXPECT_EQ(plug.events[0].kind, HostEvent::kPerform);
  EXPECT_EQ(plug.events[0].param, RecordingPlug::kGain);
  EXPECT_DOUBLE_EQ(plug.events[0].value, 0.0);
  EXPECT_EQ(plug.changes, std::vector<int>{RecordingPlug::kGain});
  EXPECT_DOUBLE_EQ(plug.GetParam(RecordingPlug::kGain)->Value(), -60.0);
}

TEST_F(ControlFixture, WheelStepsAreHundredthsOrThousandthsAndClamped)
{
  control.SetValue(0.5);
  IMouseMod none, shift(false, false, true), ctrl(false, false, false, true);
  control.OnMouseWheel(0, 0, &none, 3);
  EXPECT_NEAR(control.GetValue(), 0.53, 1e-12);
  control.OnMouseWheel(0, 0, &shift, -2);
  EXPECT_NEAR(control.GetValue(), 0.528, 1e-12);
  control.OnMouseWheel(0, 0, &ctrl, 1);
  EXPECT_NEAR(control.GetValue(), 0.529, 1e-12);
  control.OnMouseWheel(0, 0, &none, 100);
  EXPECT_DOUBLE_EQ(control.GetValue(), 1.0);
  EXPECT_EQ(plug.events.size(), 4u) << "each turn is sent";
}

TEST_F(ControlFixture, DoubleClickRestoresTheDefaultOnceThereIsOne)
{
  IMouseMod left(true);
  control.SetValue(0.3);
  control.OnMouseDblClick(0, 0, &left);
  EXPECT_DOUBLE_EQ(control.GetValue(), 0.3) << "no default yet";
  EXPECT_TRUE(plug.events.empty());
  control.SetValueFromPlug(0.75);  // becomes the default
  control.SetValue(0.1);
  control.OnMouseDblClick(0, 0, &left);
  EXPECT_DOUBLE_EQ(control.GetValue(), 0.75);
  ASSERT_EQ(plug.events.size(), 1u);
  EXPECT_DOUBLE_EQ(plug.events[0].value, 0.75);
}

TEST_F(ControlFixture, GreyOutQuartersTheWeightAndSendsNothing)
{
  control.SetClean();
  control.GrayOut(true);
  EXPECT_TRUE(control.IsGrayed());
  EXPECT_DOUBLE_EQ(control.GetBlend().mWeight, 0.25);
  EXPECT_TRUE(control.IsDirty());
  control.SetClean();
  control.GrayOut(false);
  EXPECT_FALSE(control.IsGrayed());
  EXPECT_DOUBLE_EQ(control.GetBlend().mWeight, 1.0);
  EXPECT_TRUE(control.IsDirty());
  EXPECT_TRUE(plug.events.empty());
}

TEST(ControlPlacement, ControlsMadeAtAPointAreOneFrameInSize)
{
  RecordingPlug plug;
  IBitmap button = Strip(32, 64, 2);
  ISwitchControl b(&plug, 411, 219, RecordingPlug::kOn, &button);
  EXPECT_EQ(b.GetRECT(), IRECT(411, 219, 443, 251));
  EXPECT_EQ(b.GetTargetRECT(), b.GetRECT());
  IText style(12, IColor(255, 170, 170, 170));
  ITextControl label(&plug, IRECT(503, 264, 553, 284), &style, "v1.0.1");
  EXPECT_STREQ(label.GetString(), "v1.0.1");
  EXPECT_EQ(label.ParamIdx(), -1);
  EXPECT_EQ(label.GetText().mSize, 12);
}
}  // namespace
