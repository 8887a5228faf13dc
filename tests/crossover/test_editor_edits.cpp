// Working the editor as a user does and watching what reaches the host's
// component handler and the plug-in: presses, drags, double clicks, the wheel,
// the value prompt, the host's context menu and the grey-out of the bypass.

#include "../common/HostObjects.h"
#include "EditorHost.h"
#include "Probe.h"

#include <cmath>

using namespace editortest;

namespace
{
using EditsTest = PlugFixture;

// Points on the panel: each control's rectangle holds them.
constexpr int kLowOnX = 90, kLowOnY = 190;
constexpr int kDryWetX = 220, kDryWetY = 235;
constexpr int kGainLowX = 80, kGainLowY = 60;  // knob part of "Gain Low"

// The band switch starts on, so the press sends 0 at once and the release adds nothing but the
// end.
TEST_F(EditsTest, BandSwitchPressBeginsPerformsAndEnds)
{
  Press(kLowOnX, kLowOnY);
  EXPECT_EQ(handler.Joined(), "begin 3; perform 3");
  EXPECT_DOUBLE_EQ(handler.values[0], 0.0);
  Release(kLowOnX, kLowOnY);
  EXPECT_EQ(handler.Joined(), "begin 3; perform 3; end 3");
  EXPECT_FALSE(TalvorVeskarProbe(*plug).LowOn());
  Click(kLowOnX, kLowOnY);
  EXPECT_TRUE(TalvorVeskarProbe(*plug).LowOn()) << "a second press is back on";
}

// The gain range runs from -60 to 20 dB, so the default 0 dB sits at 60 / 80 = 0.75. Movement
// counts from the press point: 50 pixels up give 0.75 + 50 / 352 = 0.892, about 11.4 dB, and the
// 300 pixels sideways add nothing.
TEST_F(EditsTest, KnobPartPressResendsTheValueThenEveryDragStepEvenOutsideTheControl)
{
  Press(kGainLowX, kGainLowY);
  EXPECT_EQ(handler.Joined(), "begin 0; perform 0");
  EXPECT_DOUBLE_EQ(handler.values[0], 0.75) << "the unchanged value";
  IMouseMod left(true);
  graphics->OnMouseDrag(kGainLowX, kGainLowY - 2, &left);
  graphics->OnMouseDrag(kGainLowX + 300, kGainLowY - 50, &left);  // far outside the knob
  Release(kGainLowX + 300, kGainLowY - 50);
  EXPECT_EQ(handler.Joined(), "begin 0; perform 0; perform 0; perform 0; end 0");
  // An 88-pixel knob with gearing 4: 1/352 per pixel.
  EXPECT_NEAR(handler.values[1], 0.75 + 2.0 / 352.0, 1e-12);
  EXPECT_NEAR(handler.values[2], 0.75 + 50.0 / 352.0, 1e-12);
  EXPECT_NEAR(Param(kGainLow)->Value(), -60.0 + 80.0 * (0.75 + 50.0 / 352.0), 1e-9);
}

TEST_F(EditsTest, KnobDragGearingIsTenTimesFinerWithShiftOrControl)
{
  for (IMouseMod mod : {IMouseMod(true, false, true), IMouseMod(true, false, false, true)})
  {
    handler.Clear();
    graphics->OnMouseDblClick(kGainLowX, kGainLowY, &mod);  // back to 0.75
    // Drops the double click's own edit, so that the eight values counted below are the press's
    // re-send and one for each of the seven pixels.
    handler.Clear();
    DragUp(kGainLowX, kGainLowY, 7, mod);
    ASSERT_EQ(handler.values.size(), 8u);
    EXPECT_NEAR(handler.values.back(), 0.75 + 7.0 / 3520.0, 1e-12);
  }
}

// Unlike a gain knob, this one sends no value on the press. The drag goes down from the default
// 100 %, one pixel being 1 / 256 of the range.
TEST_F(EditsTest, DryWetPressSendsNothingUntilThePointerMoves)
{
  Press(kDryWetX, kDryWetY);
  EXPECT_EQ(handler.Joined(), "begin 13");
  IMouseMod left(true);
  graphics->OnMouseDrag(kDryWetX, kDryWetY + 1, &left);
  Release(kDryWetX, kDryWetY + 1);
  EXPECT_EQ(handler.Joined(), "begin 13; perform 13; end 13");
  EXPECT_NEAR(handler.values[0], 1.0 - 1.0 / 256.0, 1e-12);
}

TEST_F(EditsTest, DryWetDragOf128PixelsFromZero)
{
#if defined(_WIN32)
  GTEST_SKIP() << "the knob's frames come from its image file";
#endif
  struct Case
  {
    IMouseMod mod;
    double percent;
    int frame;
  } cases[] = {{IMouseMod(true), 50.0, 33}, {IMouseMod(true, false, true), 5.0, 4}};
  // 128 pixels at 1 / 256 each make 0.5, and with shift a tenth of that, 0.05. Both frame numbers
  // fit rounding value * 63 and counting from 1: 31.5 goes to 32, thus frame 33, and 3.15 to 3,
  // thus frame 4.
  for (const Case& c : cases)
  {
    plug->setParamNormalized(kDryWet, 0.0);
    plug->RedrawParamControls();
    ASSERT_DOUBLE_EQ(Control(kCtlDryWet)->GetValue(), 0.0);
    DragUp(kDryWetX, kDryWetY, 128, c.mod);
    EXPECT_NEAR(Control(kCtlDryWet)->GetValue(), c.percent / 100.0, 1e-12);
    EXPECT_DOUBLE_EQ(Param(kDryWet)->Value(), c.percent);
    EXPECT_NEAR(TalvorVeskarProbe(*plug).Mix(), c.percent / 100.0, 1e-12);
    EXPECT_EQ(IBitmapControl::FrameForValue(Control(kCtlDryWet)->GetValue(), 64), c.frame);
    DrawAll();
    EXPECT_EQ(Pixel(200, 210), FrameColour(c.frame)) << "the knob shows frame " << c.frame;
  }
}

TEST_F(EditsTest, IntegerParameterEditCarriesTheControlsValueNotTheRoundedOne)
{
  // "Low Freq" from its default up to exactly one half.
  IControl* knob = Control(kCtlLowFreq);
  const double start = knob->GetValue();
  Press(160, 130);
  // Setting the control and marking it dirty stands in for a drag that lands on exactly 0.5. The
  // first perform in the log is the press re-sending the old value, so the new one is values[1].
  knob->SetValue(0.5);
  knob->SetDirty(true);
  Release(160, 130);
  EXPECT_NE(start, 0.5);
  EXPECT_EQ(handler.Joined(), "begin 11; perform 11; perform 11; end 11");
  EXPECT_DOUBLE_EQ(handler.values[1], 0.5);
  // The parameter rounds to 488 Hz, which maps back to (438 / 4950)^(1 / 3.5), about 0.50016,
  // while the host was sent the control's 0.5.
  EXPECT_DOUBLE_EQ(Param(kLowFreq)->Value(), 488.0) << "50 + 4950 * 0.5^3.5 = 487.52, to the step";
  EXPECT_NEAR(Param(kLowFreq)->GetNormalized(), 0.50016, 1e-5);
  EXPECT_EQ(TalvorVeskarProbe(*plug).LowFreq(), 488);
}

struct StripCase
{
  int dx, dy;  // from the control's top-left corner
  bool opensPrompt;
  const char* why;
};

TEST_F(EditsTest, TextStripOpensThePromptAndTheRestIsTheKnob)
{
  // The strip is the bottom 20 of 88 rows: offset 68 is its first row and 67 the last row of the
  // knob. It spans the full width, so columns 0 and 67 both belong to it.
  const IRECT r = Control(kCtlGainLow)->GetRECT();  // 68 x 88
  const StripCase cases[] = {
    {30, 68, true, "top row of the strip (bottom - 20)"},
    {67, 87, true, "bottom-right corner of the strip"},
    {0, 68, true, "left column of the strip"},
    {30, 67, false, "the row just above the strip"},
    {30, 65, false, "between image and strip"},
    {66, 10, false, "right of the image"},
    {30, 30, false, "on the image"},
  };
  for (const StripCase& c : cases)
  {
    handler.Clear();
    Click(r.L + c.dx, r.T + c.dy);
    EXPECT_EQ(graphics->TextEntryIsOpen(), c.opensPrompt) << c.why;
    if (c.opensPrompt)
    {
      EXPECT_EQ(handler.Joined(), "begin 0; end 0") << c.why;
      EXPECT_STREQ(graphics->GetTextEntryText(), "0.0");
      graphics->OnTextEntryKey(IGraphics::kKeyEscape);
    }
    else
    {
      EXPECT_EQ(handler.Joined(), "begin 0; perform 0; end 0") << c.why << ": a knob press re-sends the value";
      EXPECT_DOUBLE_EQ(handler.values[0], 0.75);
    }
  }
}

struct PromptCase
{
  int control;
  const char* typed;
  double plain;
  const char* why;
};

TEST_F(EditsTest, PromptAppliesTheTypedNumberClampedAsAnEditOfItsOwn)
{
  const PromptCase cases[] = {
    {kCtlGainMid, "100", 20.0, "above the range"},
    {kCtlGainMid, "-100", -60.0, "below the range"},
    {kCtlGainMid, "", 0.0, "empty: 0 dB"},
    {kCtlGainHigh, "-12.5", -12.5, "in the range"},
    {kCtlLowFreq, "10", 50.0, "below \"Low Freq\": its lower end"},
    {kCtlHighFreq, "10", 200.0, "below \"High Freq\": its lower end"},
    {kCtlHighFreq, "2000", 2000.0, "a whole number"},
  };
  for (const PromptCase& c : cases)
  {
    // From away from every answer, so that each entry changes its parameter.
    const int param = Control(c.control)->ParamIdx();
    // An entry equal to the current value sends no edit, as the next test shows, and the empty
    // entry gives 0 dB, which is also the gain's default. At 0.9 a gain stands at 12 dB, so each
    // gain entry is a real change.
    plug->setParamNormalized(static_cast<Vst::ParamID>(param), 0.9);
    handler.Clear();
    const IRECT strip = TextKnob(c.control)->GetValueTextRECT();
    Click(strip.L + 10, strip.T + 5);
    ASSERT_TRUE(graphics->TextEntryIsOpen()) << c.why;
    // One backspace has to clear the whole pre-filled number, or the typed characters would be
    // added to it.
    graphics->OnTextEntryKey(IGraphics::kKeyBackspace);
    for (const char* p = c.typed; *p; ++p) graphics->OnTextEntryChar(*p);
    graphics->OnTextEntryKey(IGraphics::kKeyReturn);
    EXPECT_NEAR(Param(param)->Value(), c.plain, 1e-9) << c.why;
    const std::string n = std::to_string(param);
    // The click on the strip is an edit without a value, closed before the typing starts; Return
    // then opens a second one carrying the clamped number.
    EXPECT_EQ(handler.Joined(), "begin " + n + "; end " + n + "; begin " + n + "; perform " + n + "; end " + n)
      << c.why;
  }
}

TEST_F(EditsTest, PromptStartsWithTheBareNumberAndAnEqualValueSendsNoEdit)
{
  const IRECT freqStrip = TextKnob(kCtlLowFreq)->GetValueTextRECT();
  Click(freqStrip.L + 10, freqStrip.T + 2);
  EXPECT_STREQ(graphics->GetTextEntryText(), "250");
  EXPECT_FALSE(graphics->OnTextEntryChar('.')) << "no decimal point for a frequency";
  graphics->OnTextEntryKey(IGraphics::kKeyReturn);  // the same 250
  EXPECT_EQ(handler.Joined(), "begin 11; end 11");
  EXPECT_DOUBLE_EQ(Param(kLowFreq)->Value(), 250.0);
}

TEST_F(EditsTest, DoubleClickRestoresTheDefaultsInAnEditOfItsOwn)
{
  // Both knobs first move off their defaults, to 1 - 100 / 256 = 0.609 and 0.75 + 30 / 352 =
  // 0.835, so that the restore has something to undo.
  DragUp(kDryWetX, kDryWetY, -100);
  DragUp(kGainLowX, kGainLowY, 30);
  ASSERT_NE(Param(kDryWet)->Value(), 100.0);
  handler.Clear();
  IMouseMod left(true);
  graphics->OnMouseDblClick(kDryWetX, kDryWetY, &left);
  Release(kDryWetX, kDryWetY);
  graphics->OnMouseDblClick(kGainLowX, kGainLowY, &left);
  Release(kGainLowX, kGainLowY);
  EXPECT_EQ(handler.Joined(), "begin 13; perform 13; end 13; begin 0; perform 0; end 0");
  EXPECT_DOUBLE_EQ(Param(kDryWet)->Value(), 100.0);
  EXPECT_DOUBLE_EQ(Param(kGainLow)->Value(), 0.0);
}

// The double click arrives as an ordinary click followed by the double-click event, and each flips
// the button: 1 to 0, then 0 to 1. The knobs treat the same event as a reset.
TEST_F(EditsTest, DoubleClickOnAButtonFlipsItTwice)
{
  IMouseMod left(true);
  Click(kLowOnX, kLowOnY);
  graphics->OnMouseDblClick(kLowOnX, kLowOnY, &left);
  Release(kLowOnX, kLowOnY);
  EXPECT_EQ(handler.Joined(), "begin 3; perform 3; end 3; begin 3; perform 3; end 3");
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 1.0) << "as it was before the double click";
}

// One wheel unit is 0.01, or 0.001 with shift: 0.75 - 0.05 = 0.70, then 0.703. Each turn on a
// bound control is a complete edit, sent even when clamping leaves the value at 1.
TEST_F(EditsTest, WheelStepsOnEveryKindOfControl)
{
  IMouseMod none, fine(false, false, true);
  graphics->OnMouseWheel(kGainLowX, kGainLowY, &none, -5);
  EXPECT_NEAR(Control(kCtlGainLow)->GetValue(), 0.70, 1e-12);
  graphics->OnMouseWheel(kGainLowX, kGainLowY, &fine, 3);
  EXPECT_NEAR(Control(kCtlGainLow)->GetValue(), 0.703, 1e-12);
  graphics->OnMouseWheel(kDryWetX, kDryWetY, &none, 1);
  EXPECT_DOUBLE_EQ(Control(kCtlDryWet)->GetValue(), 1.0) << "clamped at the top";
  graphics->OnMouseWheel(60, 150, &none, 40);  // Low Out: 0.4 is output 1
  EXPECT_DOUBLE_EQ(Param(kLowOut)->Value(), 1.0);
  graphics->OnMouseWheel(520, 270, &none, 1);  // the version label: nothing to send
  EXPECT_EQ(handler.Joined(),
            "begin 0; perform 0; end 0; begin 0; perform 0; end 0; begin 13; perform 13; end 13; begin 6; perform 6; "
            "end 6");
}

TEST_F(EditsTest, RightPressAsksForTheHostMenuOnBoundControlsOnly)
{
  // The handler should be given this view with the menu request. The test holds the reference it
  // gets from new and gives it back with release at the end.
  IPlugVST3View* view = new IPlugVST3View(plug);
  IMouseMod right(false, true);
  Click(kLowOnX, kLowOnY, right);
  Click(160, 45, right);  // Low Slope
  EXPECT_EQ(handler.Joined(), "menu 3 at 90,190; menu 9 at 160,45");
  EXPECT_EQ(handler.menuView, static_cast<IPlugView*>(view));
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 1.0) << "the control saw nothing";
  handler.Clear();
  Click(5, 5, right);      // background
  Click(520, 270, right);  // version label
  EXPECT_EQ(handler.Joined(), "");

  // A host without menus, or one that gives none: nothing opens, nothing changes.
  handler.returnsMenu = false;
  // Two refusals are tried in turn: a host that returns no menu, then one that offers none. In
  // neither case may the right press fall through to the switch.
  Click(kLowOnX, kLowOnY, right);
  handler.offersMenus = false;
  Click(kLowOnX, kLowOnY, right);
  EXPECT_EQ(handler.Joined(), "");
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 1.0);
  view->release();
}

TEST_F(EditsTest, WithoutAComponentHandlerEditsStillReachThePlugIn)
{
  // With no handler there is nobody to tell about the edits, yet the parameters must change all
  // the same. The first Low Out click picks the output already set, so it is the second that shows
  // a change.
  plug->setComponentHandler(nullptr);
  Click(kLowOnX, kLowOnY);
  Click(60, 150 + 5);   // Low Out zone 0 at L + 8: output 0 again
  Click(52 + 20, 150);  // Low Out at L + 20: output 1
  EXPECT_FALSE(TalvorVeskarProbe(*plug).LowOn());
  EXPECT_EQ(TalvorVeskarProbe(*plug).LowOut(), 1);
  EXPECT_TRUE(handler.log.empty());
}

TEST_F(EditsTest, GreyedOutControlsIgnoreTheMouseAndStillFollowTheirParameters)
{
  Click(420, 230);  // Bypass on
  EXPECT_EQ(handler.Joined(), "begin 14; perform 14; end 14");
  ASSERT_TRUE(TalvorVeskarProbe(*plug).Bypass());
  handler.Clear();
  IMouseMod left(true), right(false, true), none;
  Click(kLowOnX, kLowOnY);
  Click(kGainLowX, kGainLowY);
  DragUp(kDryWetX, kDryWetY, 50);
  Click(160, 45, right);
  graphics->OnMouseDblClick(kGainLowX, kGainLowY, &left);
  graphics->OnMouseWheel(kGainLowX, kGainLowY, &none, 3);
  // The empty log matters most for dry/wet: it already stands at 100 %, where an upward drag would
  // leave the value unchanged anyway.
  EXPECT_EQ(handler.Joined(), "") << "nothing reaches the host";
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 1.0);
  EXPECT_DOUBLE_EQ(Param(kDryWet)->Value(), 100.0);

  plug->setParamNormalized(kGainMid, 0.5);
  EXPECT_DOUBLE_EQ(Control(kCtlGainMid)->GetValue(), 0.5) << "the host's change still shows";
  Click(420, 230);  // Bypass off: everything works again
  Click(kLowOnX, kLowOnY);
  EXPECT_DOUBLE_EQ(Param(kLowOn)->Value(), 0.0);
}

// Values that come with audio blocks change the plug-in at once and reach the
// controls on the editor's timer, never from the audio thread; the bypass
// greys out the other controls there too.
TEST_F(EditsTest, BlockBorneValuesReachTheControlsOnTheTimerTick)
{
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 64, 44100};
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  host::ParamChanges queues;
  // The zeroed data has no samples and no buses, so these blocks carry nothing but parameter
  // changes.
  Vst::ProcessData data = {};
  data.inputParameterChanges = &queues;
  queues.Add(kGainMid, 0.25);
  queues.Add(kLowFreq, 0.5);  // 488 Hz, whose own normalised value is 0.50016
  queues.Add(kBypass, 1.0);
  ASSERT_EQ(plug->process(data), kResultOk);
  // 0.25 of the range is -60 + 80 * 0.25 = -40 dB, in force as soon as process returns.
  EXPECT_DOUBLE_EQ(Param(kGainMid)->Value(), -40.0);
  EXPECT_TRUE(TalvorVeskarProbe(*plug).Bypass());
  EXPECT_DOUBLE_EQ(Control(kCtlGainMid)->GetValue(), 0.75) << "left alone by the audio thread";
  EXPECT_FALSE(Control(kCtlGainLow)->IsGrayed());

  graphics->OnTimerTick();
  EXPECT_DOUBLE_EQ(Control(kCtlGainMid)->GetValue(), 0.25);
  EXPECT_EQ(Control(kCtlLowFreq)->GetValue(), 0.5) << "the host's value, as setParamNormalized shows it";
  EXPECT_DOUBLE_EQ(Control(kCtlBypass)->GetValue(), 1.0);
  EXPECT_TRUE(Control(kCtlGainLow)->IsGrayed());
  EXPECT_FALSE(Control(kCtlBypass)->IsGrayed());

  // A block's value that the host's own call has overtaken before the tick does not come back.
  queues.Clear();
  // The block sets 0.1, which is -52 dB, and the host then sets 0.5, which is -20 dB. If the tick
  // showed the block's value, the control would fall back to 0.1 and disagree with the parameter.
  queues.Add(kGainMid, 0.1);
  ASSERT_EQ(plug->process(data), kResultOk);
  plug->setParamNormalized(kGainMid, 0.5);
  graphics->OnTimerTick();
  EXPECT_DOUBLE_EQ(Control(kCtlGainMid)->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(Param(kGainMid)->Value(), -20.0);

  queues.Clear();
  queues.Add(kBypass, 0.0);
  ASSERT_EQ(plug->process(data), kResultOk);
  EXPECT_TRUE(Control(kCtlGainLow)->IsGrayed());
  graphics->OnTimerTick();
  EXPECT_FALSE(Control(kCtlGainLow)->IsGrayed());
  // Nothing clears the log in this test, so the check covers all three blocks, the ticks and the
  // host's own call.
  EXPECT_TRUE(handler.log.empty()) << "nothing goes back to the host";
}
}  // namespace
