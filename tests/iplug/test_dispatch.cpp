// The editor's mouse dispatch and the edits it sends to the host: which
// control takes a press, the order of begin / perform / end, the host's
// context menu, and the pairs given to changes that come without a press.

#include "EditorTestSupport.h"

using editortest::Describe;
using editortest::RecordingPlug;
using editortest::Sequence;

namespace
{
class DispatchFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    graphics = new IGraphics(&plug, 200, 100);
    IBitmap none(nullptr, 200, 100, 1);
    graphics->AttachControl(new IBitmapControl(&plug, IRECT(0, 0, 200, 100), -1, &none, IChannelBlend::kBlendClobber));
    IBitmap knobStrip(nullptr, 64, 4096, 64);
    knob = new IKnobMultiControl(&plug, 10, 10, RecordingPlug::kGain, &knobStrip);
    graphics->AttachControl(knob);
    IBitmap buttonStrip(nullptr, 32, 64, 2);
    button = new ISwitchControl(&plug, 100, 10, RecordingPlug::kOn, &buttonStrip, ISwitchControl::kStep);
    graphics->AttachControl(button);
    // Attached last, so it lies over the knob's bottom-right corner.
    IText style;
    label = new ITextControl(&plug, IRECT(60, 60, 90, 80), &style, "");
    graphics->AttachControl(label);
    plug.AttachGraphics(graphics);  // pushes the values; the plug-in owns the editor
    plug.events.clear();
    plug.changes.clear();
  }

  void Click(int x, int y, IMouseMod mod = IMouseMod(true))
  {
    graphics->OnMouseDown(x, y, &mod);
    graphics->OnMouseUp(x, y, &mod);
  }

  RecordingPlug plug;
  IGraphics* graphics = nullptr;
  IKnobMultiControl* knob = nullptr;
  ISwitchControl* button = nullptr;
  ITextControl* label = nullptr;
};

TEST_F(DispatchFixture, ControlUnderThePointIsTheLastAttachedThatIsHit)
{
  EXPECT_EQ(graphics->GetMouseControlIdx(20, 20), 1);
  EXPECT_EQ(graphics->GetMouseControlIdx(65, 65), 3) << "the label lies over the knob";
  EXPECT_EQ(graphics->GetMouseControlIdx(5, 5), 0) << "background";
  EXPECT_EQ(graphics->GetMouseControlIdx(74, 20), 0) << "R is outside";
  EXPECT_EQ(graphics->GetMouseControlIdx(73, 73), 3);
  label->GrayOut(true);
  EXPECT_EQ(graphics->GetMouseControlIdx(65, 65), 1) << "a greyed-out control is passed over";
  label->GrayOut(false);
  label->Hide(true);
  EXPECT_EQ(graphics->GetMouseControlIdx(65, 65), 1) << "so is a hidden one";
  EXPECT_EQ(graphics->GetMouseControlIdx(-1, 5), -1);
  EXPECT_EQ(graphics->GetMouseControlIdx(200, 5), -1);
}

TEST_F(DispatchFixture, SwitchPressBeginsThenPerformsAndItsReleaseEnds)
{
  IMouseMod left(true);
  graphics->OnMouseDown(110, 20, &left);
  EXPECT_EQ(Sequence(plug.events), "B2 P2") << Describe(plug.events);
  EXPECT_DOUBLE_EQ(plug.events[1].value, 0.0) << "on turned off at once";
  EXPECT_EQ(graphics->GetCapturedControlIdx(), 2);
  graphics->OnMouseUp(110, 20, &left);
  EXPECT_EQ(Sequence(plug.events), "B2 P2 E2");
  EXPECT_EQ(graphics->GetCapturedControlIdx(), -1);
  EXPECT_DOUBLE_EQ(plug.GetParam(RecordingPlug::kOn)->Value(), 0.0);
  EXPECT_EQ(plug.changes, std::vector<int>{RecordingPlug::kOn});
}

TEST_F(DispatchFixture, KnobPressSendsNothingUntilThePointerMovesAndTheDragStaysWithIt)
{
  IMouseMod left(true);
  graphics->OnMouseDown(20, 40, &left);
  EXPECT_EQ(Sequence(plug.events), "B0");
  graphics->OnMouseDrag(20, 40, &left);
  EXPECT_EQ(Sequence(plug.events), "B0") << "no movement, no drag";
  graphics->OnMouseDrag(20, 36, &left);
  graphics->OnMouseDrag(20, 34, &left);
  // Far outside the knob and then outside the editor: the knob keeps the mouse.
  graphics->OnMouseDrag(150, 30, &left);
  graphics->OnMouseDrag(300, -20, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 P0 P0 P0");
  EXPECT_NEAR(plug.events[1].value, 0.75 + 4.0 / 256.0, 1e-12);
  EXPECT_NEAR(plug.events[2].value, 0.75 + 6.0 / 256.0, 1e-12);
  EXPECT_NEAR(plug.events[3].value, 0.75 + 10.0 / 256.0, 1e-12) << "a sideways move changes nothing but is a step";
  EXPECT_NEAR(plug.events[4].value, 0.75 + 60.0 / 256.0, 1e-12);
  graphics->OnMouseUp(300, -20, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 P0 P0 P0 E0");
  EXPECT_NEAR(knob->GetValue(), 0.75 + 60.0 / 256.0, 1e-12);
}

TEST_F(DispatchFixture, RightPressOnABoundControlAsksForTheHostMenuAndNothingElse)
{
  IMouseMod right(false, true);
  graphics->OnMouseDown(115, 25, &right);
  EXPECT_EQ(Describe(plug.events), "menu 2 at 115,25; ");
  EXPECT_EQ(graphics->GetCapturedControlIdx(), -1);
  graphics->OnMouseDrag(120, 40, &right);
  graphics->OnMouseUp(120, 40, &right);
  EXPECT_EQ(Sequence(plug.events), "M2") << "the release after the menu ends no edit that never began";
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  EXPECT_TRUE(plug.changes.empty());
}

TEST_F(DispatchFixture, RightPressOnUnboundControlsDoesNothing)
{
  IMouseMod right(false, true);
  Click(5, 95, right);   // background
  Click(65, 65, right);  // label
  EXPECT_TRUE(plug.events.empty()) << Describe(plug.events);
}

TEST_F(DispatchFixture, GreyedOutControlsLetTheMouseThroughToTheBackground)
{
  knob->GrayOut(true);
  button->GrayOut(true);
  IMouseMod left(true);
  Click(20, 20);
  Click(110, 20);
  graphics->OnMouseDblClick(110, 20, &left);
  graphics->OnMouseUp(110, 20, &left);
  graphics->OnMouseWheel(20, 20, &left, 3);
  IMouseMod right(false, true);
  Click(110, 20, right);
  EXPECT_TRUE(plug.events.empty()) << Describe(plug.events);
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.75);
  // Still following the plug-in.
  graphics->SetParameterFromPlug(RecordingPlug::kGain, 0.2, true);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.2);
}

TEST_F(DispatchFixture, DragUnderWayGoesOnWhenTheKnobIsGreyedOut)
{
  IMouseMod left(true);
  graphics->OnMouseDown(20, 40, &left);
  graphics->GrayOutControl(RecordingPlug::kGain, true);
  graphics->OnMouseDrag(20, 30, &left);
  graphics->OnMouseUp(20, 30, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 E0");
}

TEST_F(DispatchFixture, DoubleClickOnAButtonFlipsItTwiceEachChangeInAPairOfItsOwn)
{
  IMouseMod left(true);
  // What a window reports for a double click: press, release, double click, release.
  graphics->OnMouseDown(110, 20, &left);
  graphics->OnMouseUp(110, 20, &left);
  graphics->OnMouseDblClick(110, 20, &left);
  EXPECT_EQ(graphics->GetCapturedControlIdx(), -1) << "a double click captures nothing";
  graphics->OnMouseUp(110, 20, &left);
  EXPECT_EQ(Sequence(plug.events), "B2 P2 E2 B2 P2 E2") << Describe(plug.events);
  EXPECT_DOUBLE_EQ(plug.events[1].value, 0.0);
  EXPECT_DOUBLE_EQ(plug.events[4].value, 1.0);
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0) << "back where it was";
}

TEST_F(DispatchFixture, DoubleClickOnAKnobRestoresItsDefaultInAPairOfItsOwn)
{
  IMouseMod left(true);
  graphics->OnMouseDown(20, 40, &left);
  graphics->OnMouseDrag(20, 0, &left);
  graphics->OnMouseUp(20, 0, &left);
  plug.events.clear();
  graphics->OnMouseDblClick(20, 20, &left);
  graphics->OnMouseUp(20, 20, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 E0") << Describe(plug.events);
  EXPECT_DOUBLE_EQ(plug.events[1].value, 0.75);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.75);
}

TEST_F(DispatchFixture, WheelTurnsAreEditsOfTheirOwnExceptInsideAPressOnTheSameParameter)
{
  IMouseMod none;
  graphics->OnMouseWheel(20, 20, &none, 2);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 E0");
  EXPECT_NEAR(plug.events[1].value, 0.77, 1e-12);
  graphics->OnMouseWheel(5, 95, &none, 2);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 E0") << "the background takes the wheel and sends nothing";

  plug.events.clear();
  IMouseMod left(true);
  graphics->OnMouseDown(20, 40, &left);
  graphics->OnMouseWheel(20, 40, &left, -1);   // the same parameter: inside the open edit
  graphics->OnMouseWheel(110, 20, &left, -1);  // another parameter: a pair of its own
  graphics->OnMouseUp(20, 40, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 B2 P2 E2 E0") << Describe(plug.events);
}

TEST_F(DispatchFixture, PressWithoutARelease)
{
  IMouseMod left(true);
  graphics->OnMouseDown(20, 40, &left);
  // The release was lost (the pointer left the window, say): the next press ends the open edit first.
  graphics->OnMouseDown(110, 20, &left);
  graphics->OnMouseUp(110, 20, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 E0 B2 P2 E2") << Describe(plug.events);
  // A release with nothing pressed goes to the control under it and ends nothing.
  graphics->OnMouseUp(20, 40, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 E0 B2 P2 E2");
}

TEST_F(DispatchFixture, ClosingTheWindowEndsAnEditUnderWay)
{
  IMouseMod left(true);
  graphics->OnMouseDown(20, 40, &left);
  graphics->CloseWindow();
  EXPECT_EQ(Sequence(plug.events), "B0 E0");
  graphics->OnMouseDrag(20, 10, &left);
  graphics->OnMouseUp(20, 10, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 E0");
}

TEST_F(DispatchFixture, PressOnTheBackgroundCapturesItButTellsTheHostNothing)
{
  IMouseMod left(true);
  graphics->OnMouseDown(5, 95, &left);
  EXPECT_EQ(graphics->GetCapturedControlIdx(), 0);
  graphics->OnMouseDrag(20, 20, &left);
  graphics->OnMouseUp(20, 20, &left);
  EXPECT_TRUE(plug.events.empty()) << Describe(plug.events);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.75) << "the drag belonged to the background";
}
}  // namespace
