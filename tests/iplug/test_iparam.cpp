#include "iplug/IParam.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace
{
std::string Display(const IParam& p, double value, bool normalized, bool withTexts = true)
{
  char text[IParam::kMaxTextLen];
  p.GetDisplayForHost(value, normalized, text, withTexts);
  return text;
}
}  // namespace

TEST(IParamInit, DoublePrecisionCountsDecimalPlacesOfTheStep)
{
  struct Case
  {
    double step;
    int precision;
  } cases[] = {{1.0, 0}, {0.1, 1}, {0.25, 2}, {0.001, 3}, {0.5, 1}, {1e-9, 6} /* capped */};
  for (const Case& c : cases)
  {
    IParam p;
    p.InitDouble("x", 0.0, 0.0, 10.0, c.step);
    EXPECT_EQ(p.GetPrecision(), c.precision) << "step " << c.step;
  }
}

TEST(IParamInit, MaximaAreWidenedToOneStep)
{
  IParam d, i, e, single;
  d.InitDouble("d", 0.0, 5.0, 5.0, 0.5);
  i.InitInt("i", 3, 3, 2);
  e.InitEnum("e", 0, 4);
  single.InitEnum("s", 0, 1);
  EXPECT_DOUBLE_EQ(d.GetMax(), 5.5);
  EXPECT_DOUBLE_EQ(i.GetMax(), 4.0);
  EXPECT_DOUBLE_EQ(e.GetMax(), 3.0);
  EXPECT_DOUBLE_EQ(single.GetMax(), 1.0);  // at least 1
}

TEST(IParamInit, KindIsSetOnlyOnceAndShapeSurvivesReinit)
{
  IParam p;
  p.InitInt("f", 250, 50, 5000, "Hz");
  p.SetShape(3.5);
  p.SetShape(0.0);  // 0 leaves the shape unchanged
  p.InitDouble("again", 1.0, 0.0, 2.0, 0.1);
  EXPECT_EQ(p.Type(), IParam::kTypeInt);
  EXPECT_DOUBLE_EQ(p.GetShape(), 3.5);
  EXPECT_STREQ(p.GetNameForHost(), "again");
}

TEST(IParamInit, BoolAddsOffAndOnTexts)
{
  IParam p;
  p.InitBool("b", true);
  ASSERT_EQ(p.GetNDisplayTexts(), 2);
  double v = -1;
  EXPECT_STREQ(p.GetDisplayTextAtIdx(0, &v), "off");
  EXPECT_EQ(v, 0.0);
  EXPECT_STREQ(p.GetDisplayTextAtIdx(1, &v), "on");
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(p.GetDisplayTextAtIdx(2), nullptr);
  EXPECT_TRUE(p.MapDisplayText("on", &v));
  EXPECT_FALSE(p.MapDisplayText("On", &v));
}

TEST(IParamInit, LongNamesAreCutAt31Characters)
{
  IParam p;
  p.InitInt("a name far longer than thirty-one characters", 0, 0, 1, "a label far longer than thirty-one");
  EXPECT_EQ(std::string(p.GetNameForHost()).size(), 31u);
  EXPECT_EQ(std::string(p.GetLabelForHost()).size(), 31u);
}

TEST(IParamNormalise, SetNormalizedRoundsAllKindsButContinuousAndClampsOnlyAbove)
{
  IParam gain, freq, sw, out;
  gain.InitDouble("g", 0.0, -60.0, 20.0, 0.1, "dB");
  freq.InitInt("f", 250, 50, 5000, "Hz");
  freq.SetShape(3.5);
  sw.InitBool("s", true);
  out.InitEnum("o", 0, 4);

  struct Case
  {
    IParam* p;
    double normalized, plain;
  } cases[] = {
    {&gain, 0.5, -20.0},   {&gain, 0.5001, -60.0 + 80.0 * 0.5001},  // not rounded to 0.1
    {&freq, 0.5, 488.0},                                            // 487.52 rounded
    {&freq, 0.0, 50.0},    {&freq, 1.0, 5000.0},
    {&sw, 0.49, 0.0},      {&sw, 0.5, 1.0},
    {&out, 0.16, 0.0},     {&out, 0.17, 1.0},
    {&out, 0.5, 2.0},      {&out, 1.5, 3.0},  // upper clamp
    {&gain, -0.25, -80.0},                    // no lower clamp
  };
  for (const Case& c : cases)
  {
    c.p->SetNormalized(c.normalized);
    EXPECT_DOUBLE_EQ(c.p->Value(), c.plain) << c.p->GetNameForHost() << " at " << c.normalized;
  }
}

TEST(IParamNormalise, GetNormalizedClampsAndUndoesTheShape)
{
  IParam freq;
  freq.InitInt("f", 250, 50, 5000, "Hz");
  freq.SetShape(3.5);
  EXPECT_NEAR(freq.GetNormalized(), std::pow(200.0 / 4950.0, 1.0 / 3.5), 1e-15);
  EXPECT_NEAR(freq.GetNormalized(), 0.39979, 5e-6);
  EXPECT_EQ(freq.GetNormalized(10.0), 0.0);
  EXPECT_EQ(freq.GetNormalized(1e9), 1.0);
  for (double plain : {50.0, 51.0, 488.0, 1234.5, 4999.0, 5000.0})
    EXPECT_NEAR(freq.GetNonNormalized(freq.GetNormalized(plain)), plain, 1e-9 * plain);
}

TEST(IParamAmp, DBToAmpUsesTheShortConstant)
{
  IParam g;
  g.InitDouble("g", 0.0, -60.0, 20.0, 0.1, "dB");
  struct Case
  {
    double dB, amp, tol;
  } cases[] = {{0.0, 1.0, 0.0}, {-60.0, std::exp(-60.0 * 0.1151292546497), 0.0}, {20.0, 9.9999999999995, 1e-12}};
  for (const Case& c : cases)
  {
    g.Set(c.dB);
    EXPECT_NEAR(g.DBToAmp(), c.amp, c.tol) << c.dB;
  }
  g.Set(20.0);
  EXPECT_NE(g.DBToAmp(), 10.0);
  g.Set(-60.0);
  EXPECT_NEAR(g.DBToAmp(), 0.001, 1e-8);
}

TEST(IParamDisplay, TextsNumbersAndLabels)
{
  IParam gain, freq, sw, out;
  gain.InitDouble("g", 0.0, -60.0, 20.0, 0.1, "dB");
  freq.InitInt("f", 250, 50, 5000, "Hz");
  freq.SetShape(3.5);
  sw.InitBool("s", true);
  out.InitEnum("o", 0, 4);

  EXPECT_EQ(Display(gain, -19.992, false), "-20.0");
  EXPECT_EQ(Display(gain, -0.03, false), "-0.0");
  EXPECT_EQ(Display(gain, 0.75, true), "0.0");
  EXPECT_EQ(Display(freq, 0.5, true), "487");  // the display truncates where setting rounds
  EXPECT_EQ(Display(sw, 0.7, true), "off");
  EXPECT_EQ(Display(sw, 1.0, false), "on");
  EXPECT_EQ(Display(sw, 1.0, false, false), "1");
  EXPECT_EQ(Display(out, 2.0, false), "2");

  gain.Set(0.0);
  EXPECT_STREQ(gain.GetLabelForHost(), "dB");
  sw.Set(1.0);
  EXPECT_STREQ(sw.GetLabelForHost(), "");
  EXPECT_STREQ(out.GetLabelForHost(), "");
}

TEST(IParamDisplay, TruncationIsDefinedForValuesOutsideInt)
{
  EXPECT_EQ(IParam::TruncToInt(NAN), 0);
  EXPECT_EQ(IParam::TruncToInt(1e300), INT_MAX);
  EXPECT_EQ(IParam::TruncToInt(-1e300), INT_MIN);
  EXPECT_EQ(IParam::TruncToInt(-2.7), -2);
  EXPECT_EQ(IParam::TruncToInt(2.7), 2);
}
