// The value prompt: what the entry starts with, what it accepts, how it ends
// and what an applied text makes of the parameter and tells the host.

#include "EditorTestSupport.h"

#include <cmath>

using editortest::Describe;
using editortest::RecordingPlug;
using editortest::Sequence;

namespace
{
// A control whose every press opens the prompt over its rectangle.
class PromptControl : public IControl
{
public:
  PromptControl(IPlugBase* plug, IRECT rect, int paramIdx) : IControl(plug, rect, paramIdx) { mDisablePrompt = false; }
  void OnMouseDown(int, int, IMouseMod*) override { PromptUserInput(&mRECT); }
  bool Draw(IGraphics*) override { return true; }
};

class PromptFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    graphics = new IGraphics(&plug, 200, 100);
    IBitmap none(nullptr, 200, 100, 1);
    graphics->AttachControl(new IBitmapControl(&plug, IRECT(0, 0, 200, 100), -1, &none, IChannelBlend::kBlendClobber));
    gain = new PromptControl(&plug, IRECT(10, 60, 78, 80), RecordingPlug::kGain);
    freq = new PromptControl(&plug, IRECT(100, 60, 168, 80), RecordingPlug::kFreq);
    out = new PromptControl(&plug, IRECT(100, 10, 168, 30), RecordingPlug::kOut);
    graphics->AttachControl(gain);
    graphics->AttachControl(freq);
    graphics->AttachControl(out);
    plug.AttachGraphics(graphics);
    plug.events.clear();
  }

  void Click(int x, int y)
  {
    IMouseMod left(true);
    graphics->OnMouseDown(x, y, &left);
    graphics->OnMouseUp(x, y, &left);
  }
  void Type(const char* text)
  {
    for (const char* p = text; *p; ++p) graphics->OnTextEntryChar(*p);
  }
  // Opens the entry at (x, y), clears it, types text and presses Return.
  void Enter(int x, int y, const char* text)
  {
    Click(x, y);
    ASSERT_TRUE(graphics->TextEntryIsOpen());
    graphics->OnTextEntryKey(IGraphics::kKeyBackspace);
    Type(text);
    graphics->OnTextEntryKey(IGraphics::kKeyReturn);
    ASSERT_FALSE(graphics->TextEntryIsOpen());
  }
  double Plain(int idx) { return plug.GetParam(idx)->Value(); }

  RecordingPlug plug;
  IGraphics* graphics = nullptr;
  PromptControl *gain = nullptr, *freq = nullptr, *out = nullptr;
};

TEST_F(PromptFixture, EntryStartsWithTheBareNumberOverTheStripAndOnePixelMore)
{
  Click(20, 70);
  ASSERT_TRUE(graphics->TextEntryIsOpen());
  EXPECT_STREQ(graphics->GetTextEntryText(), "0.0");
  EXPECT_EQ(graphics->GetTextEntryRECT(), IRECT(10, 60, 79, 81));
  EXPECT_EQ(graphics->GetTextEntryControl(), gain);
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);

  plug.GetParam(RecordingPlug::kGain)->Set(-12.5);
  Click(20, 70);
  EXPECT_STREQ(graphics->GetTextEntryText(), "-12.5");
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);

  Click(110, 70);
  EXPECT_STREQ(graphics->GetTextEntryText(), "250") << "a whole number, no unit";
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);
  EXPECT_TRUE(plug.changes.empty());
}

TEST_F(PromptFixture, EntryTakesOnlyTheCharactersOfItsKindAndAtMostSeven)
{
  Click(20, 70);
  Type("a1.5x-+ 9");
  EXPECT_STREQ(graphics->GetTextEntryText(), "1.5-+9") << "the first accepted character replaces the initial text";
  Type("12345");
  EXPECT_STREQ(graphics->GetTextEntryText(), "1.5-+91") << "seven characters";
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);

  Click(110, 70);
  Type("1.5e3");
  EXPECT_STREQ(graphics->GetTextEntryText(), "153") << "no decimal point for an integer parameter";
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);
}

TEST_F(PromptFixture, EditingKeysMoveTheCaretAndDelete)
{
  Click(20, 70);
  graphics->OnTextEntryKey(IGraphics::kKeyEnd);  // keeps the initial text, caret at its end
  Type("5");
  EXPECT_STREQ(graphics->GetTextEntryText(), "0.05");
  graphics->OnTextEntryKey(IGraphics::kKeyHome);
  Type("-");
  EXPECT_STREQ(graphics->GetTextEntryText(), "-0.05");
  graphics->OnTextEntryKey(IGraphics::kKeyDelete);
  EXPECT_STREQ(graphics->GetTextEntryText(), "-.05");
  graphics->OnTextEntryKey(IGraphics::kKeyRight);
  graphics->OnTextEntryKey(IGraphics::kKeyBackspace);
  EXPECT_STREQ(graphics->GetTextEntryText(), "-05");
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);

  Click(20, 70);
  graphics->OnTextEntryKey(IGraphics::kKeyBackspace);
  EXPECT_STREQ(graphics->GetTextEntryText(), "") << "the selected initial text goes at once";
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);
}

struct EntryCase
{
  bool onGain;
  const char* typed;
  double plain;
  const char* why;
};

TEST_F(PromptFixture, AppliedTextIsTheLeadingNumberClampedIntoTheRange)
{
  const EntryCase cases[] = {
    {true, "100", 20.0, "above the range: the top"},
    {true, "-100", -60.0, "below the range: the bottom"},
    {true, "-12.5", -12.5, "in the range"},
    {true, "", 0.0, "no number reads as 0"},
    {true, "-", 0.0, "a sign alone is no number"},
    {true, "+5", 5.0, "a plus sign"},
    {true, "1.2.3", 1.2, "characters after the number are ignored"},
    {true, ".5", 0.5, "no digit before the point"},
    {true, "3-4", 3.0, "a second sign ends the number"},
    {false, "10", 50.0, "below the frequency range: its lower end"},
    {false, "-", 50.0, "no number: 0, clamped to the lower end"},
    {false, "1000", 1000.0, "a whole number of Hz"},
    {false, "99999", 5000.0, "above: the upper end"},
  };
  for (const EntryCase& c : cases)
  {
    // Start away from every expected value so that each entry changes something.
    plug.GetParam(RecordingPlug::kGain)->Set(-33.3);
    plug.GetParam(RecordingPlug::kFreq)->Set(77);
    gain->SetValue(plug.GetParam(RecordingPlug::kGain)->GetNormalized());
    freq->SetValue(plug.GetParam(RecordingPlug::kFreq)->GetNormalized());
    const int idx = c.onGain ? RecordingPlug::kGain : RecordingPlug::kFreq;
    Enter(c.onGain ? 20 : 110, 70, c.typed);
    EXPECT_NEAR(Plain(idx), c.plain, 1e-9) << c.why << " (typed \"" << c.typed << "\")";
    PromptControl* control = c.onGain ? gain : freq;
    EXPECT_NEAR(control->GetValue(), plug.GetParam(idx)->GetNormalized(c.plain), 1e-12) << c.why;
  }
}

TEST_F(PromptFixture, TextLongerThanTheEntryStillReadsItsLeadingNumber)
{
  graphics->SetFromStringAfterPrompt(gain, plug.GetParam(RecordingPlug::kGain), "12 dB and more");
  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kGain), 12.0);
  graphics->SetFromStringAfterPrompt(gain, plug.GetParam(RecordingPlug::kGain), "abc");
  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kGain), 0.0);
}

TEST_F(PromptFixture, AppliedEntryIsAnEditOfItsOwnAfterThePressThatOpenedIt)
{
  Enter(20, 70, "-20");
  // The press opens the entry inside its own (empty) edit; the entry's value follows as an edit of its own.
  EXPECT_EQ(Sequence(plug.events), "B0 E0 B0 P0 E0") << Describe(plug.events);
  EXPECT_DOUBLE_EQ(plug.events[3].value, 0.5);
  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kGain), -20.0);
}

TEST_F(PromptFixture, ReturnWhileThePressIsHeldStaysInsideItsEdit)
{
  IMouseMod left(true);
  graphics->OnMouseDown(20, 70, &left);
  Type("6");
  graphics->OnTextEntryKey(IGraphics::kKeyReturn);
  graphics->OnMouseUp(20, 70, &left);
  EXPECT_EQ(Sequence(plug.events), "B0 P0 E0") << Describe(plug.events);
}

TEST_F(PromptFixture, EqualValueSendsNoEdit)
{
  Enter(20, 70, "0");
  EXPECT_EQ(Sequence(plug.events), "B0 E0") << "only the press around the opening";
  plug.events.clear();
  Enter(110, 70, "250");
  EXPECT_EQ(Sequence(plug.events), "B1 E1") << Describe(plug.events);
  EXPECT_TRUE(plug.changes.empty());
}

TEST_F(PromptFixture, EscapePressElsewhereAndWheelCloseTheEntryUnchanged)
{
  Click(20, 70);
  Type("5");
  graphics->OnTextEntryKey(IGraphics::kKeyEscape);
  EXPECT_FALSE(graphics->TextEntryIsOpen());

  Click(20, 70);
  Type("5");
  Click(20, 70);  // inside the entry: it stays
  EXPECT_TRUE(graphics->TextEntryIsOpen());
  Click(110, 70);  // elsewhere: closes, and that press goes no further
  EXPECT_FALSE(graphics->TextEntryIsOpen());

  Click(20, 70);
  Type("5");
  IMouseMod none;
  graphics->OnMouseWheel(110, 70, &none, 1);
  EXPECT_FALSE(graphics->TextEntryIsOpen());

  Click(20, 70);
  Type("5");
  graphics->OnMouseDblClick(150, 20, &none);
  EXPECT_FALSE(graphics->TextEntryIsOpen());

  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kGain), 0.0);
  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kFreq), 250.0);
  EXPECT_TRUE(plug.changes.empty());
  EXPECT_EQ(Sequence(plug.events), "B0 E0 B0 E0 B0 E0 B0 E0") << "only the four presses that opened entries";
}

TEST_F(PromptFixture, OnlyOneEntryAtATime)
{
  Click(20, 70);
  gain->PromptUserInput(const_cast<IRECT*>(&freq->GetRECT()));
  graphics->PromptUserInput(freq, plug.GetParam(RecordingPlug::kFreq), const_cast<IRECT*>(&freq->GetRECT()));
  EXPECT_EQ(graphics->GetTextEntryControl(), gain);
  EXPECT_STREQ(graphics->GetTextEntryText(), "0.0");
}

TEST_F(PromptFixture, EnumerationsGetNoTextEntry)
{
  Click(110, 20);
  EXPECT_FALSE(graphics->TextEntryIsOpen());
  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kOut), 0.0);
}

TEST_F(PromptFixture, ClosingTheWindowDropsTheEntry)
{
  Click(20, 70);
  Type("7");
  graphics->CloseWindow();
  EXPECT_FALSE(graphics->TextEntryIsOpen());
  EXPECT_DOUBLE_EQ(Plain(RecordingPlug::kGain), 0.0);
}
}  // namespace
