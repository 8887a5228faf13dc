// Host-side parameter objects: step counts, conversions and the container.

#include "../common/HostObjects.h"
#include "vst3/vst3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Formats the value passed in and not the one stored in the parameter, so a test can try several
// values on one untouched object.
std::u16string text(const Parameter& p, ParamValue normalized)
{
  String128 out;
  p.toString(normalized, out);
  return host::u16(out);
}
}  // namespace

TEST(StringListParameter, StepCountFollowsTheEntries)
{
  StringListParameter list("Low Out", 6);
  // The step count is the number of entries minus one, which gives -1 for an empty list.
  // Conversions must cope with that: toPlain yields 0 and the text is empty.
  EXPECT_EQ(list.getInfo().stepCount, -1);  // empty
  EXPECT_EQ(list.getInfo().flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
  EXPECT_EQ(list.toPlain(0.7), 0.);
  EXPECT_EQ(text(list, 0.7), u"");
  for (int n = 1; n <= 4; ++n)
  {
    list.appendString(std::to_string(n).c_str());
    EXPECT_EQ(list.getInfo().stepCount, n - 1);
  }
}

TEST(StringListParameter, IndexIsTheIntegerPartOfNTimesEntries)
{
  // For N entries: index = min(N - 1, floor(n * N)).
  StringListParameter onOff("Low On", 3);
  onOff.appendString("off");
  onOff.appendString("on");
  StringListParameter four("Low Out", 6);
  for (const char* e : {"a", "b", "c", "d"}) four.appendString(e);

  // 0.4999 and 0.5 lie on either side of the switch between two entries. At 1 the product equals
  // N, one past the last index, which is why the minimum is needed. For four entries 0.7 gives
  // floor(2.8) = 2.
  for (ParamValue n : {0., 0.2, 0.4999, 0.5, 0.7, 0.99, 1.})
  {
    EXPECT_EQ(onOff.toPlain(n), std::fmin(1., std::floor(2 * n))) << n;
    EXPECT_EQ(four.toPlain(n), std::fmin(3., std::floor(4 * n))) << n;
  }
  EXPECT_EQ(text(onOff, 0.7), u"on");
  EXPECT_EQ(text(onOff, 0.3), u"off");
  // This direction divides by the step count, 3, and not by the 4 entries. The result still maps
  // back to the same index, since floor(2/3 * 4) = 2.
  EXPECT_EQ(four.toNormalized(2), 2. / 3.);
  EXPECT_EQ(onOff.toNormalized(7), 1.);  // clamped
}

TEST(StringListParameter, FromStringMatchesAnEntryExactly)
{
  StringListParameter onOff("Bypass", 0x62706173);
  onOff.appendString("off");
  onOff.appendString("on");
  struct Row
  {
    const TChar* in;
    bool ok;
    ParamValue value;
  };
  // Case, a trailing space and an empty string all count as mismatches. The -1 in those rows is
  // the preset value, so a failed parse must leave the output unchanged.
  const Row rows[] = {{TV_STR16("off"), true, 0.},
                      {TV_STR16("on"), true, 1.},
                      {TV_STR16("On"), false, -1.},
                      {TV_STR16("on "), false, -1.},
                      {TV_STR16(""), false, -1.}};
  for (const Row& row : rows)
  {
    ParamValue value = -1.;
    EXPECT_EQ(onOff.fromString(row.in, value), row.ok) << host::u16(row.in).size();
    EXPECT_EQ(value, row.value);
  }
}

TEST(RangeParameter, LinearBetweenItsPlainLimits)
{
  RangeParameter gain("Gain Low", 0, "dB", -60., 20., 0.);
  // The plain default 0 lies 60 above the minimum in a range of 80, and 60 / 80 = 0.75.
  EXPECT_DOUBLE_EQ(gain.getInfo().defaultNormalizedValue, 0.75);
  EXPECT_DOUBLE_EQ(gain.getNormalized(), 0.75);
  EXPECT_EQ(host::u16(gain.getInfo().units), u"dB");
  for (ParamValue n : {0., 0.125, 0.5, 0.9, 1.})
  {
    EXPECT_DOUBLE_EQ(gain.toPlain(n), -60. + 80. * n);
    EXPECT_DOUBLE_EQ(gain.toNormalized(gain.toPlain(n)), n);
  }
  // Plain values outside the limits are clamped to the ends and not extrapolated.
  EXPECT_EQ(gain.toNormalized(-100.), 0.);
  EXPECT_EQ(gain.toNormalized(100.), 1.);
  EXPECT_EQ(text(gain, 0.75), u"0.00");

  ParamValue value = -1.;
  EXPECT_TRUE(gain.fromString(TV_STR16("-20"), value));
  // The text is read as a plain value and then normalized: (-20 + 60) / 80 = 0.5.
  EXPECT_DOUBLE_EQ(value, 0.5);
  EXPECT_FALSE(gain.fromString(TV_STR16("loud"), value));
}

TEST(RangeParameter, InformationCanBeTakenAsGiven)
{
  // A shaped parameter announces its own default; the range must not redo it.
  ParameterInfo info{};
  info.id = 11;
  info.defaultNormalizedValue = 0.39979;
  info.flags = ParameterInfo::kCanAutomate;
  RangeParameter freq(info, 50., 5000.);
  EXPECT_EQ(freq.getInfo().defaultNormalizedValue, 0.39979);
  EXPECT_EQ(freq.getNormalized(), 0.39979);
  EXPECT_EQ(freq.getMin(), 50.);
  EXPECT_EQ(freq.getMax(), 5000.);
}

TEST(Parameter, NormalizedValueIsClamped)
{
  Parameter p("Preset", 0x70727374, nullptr, 0., 1, ParameterInfo::kIsProgramChange);
  // The return value tells whether the stored value changed. Setting 0.5 again gives false, while
  // 2 is clamped to 1, differs from 0.5 and gives true.
  EXPECT_TRUE(p.setNormalized(0.5));
  EXPECT_FALSE(p.setNormalized(0.5));
  EXPECT_TRUE(p.setNormalized(2.));
  EXPECT_EQ(p.getNormalized(), 1.);
  p.setNormalized(-1.);
  EXPECT_EQ(p.getNormalized(), 0.);
}

TEST(ParameterContainer, RegistrationOrderAndLookup)
{
  ParameterContainer c;
  Parameter* a = c.addParameter(new Parameter("a", 0x70727374));
  Parameter* b = c.addParameter(new Parameter("b", 0));
  // A repeated id is not rejected: the parameter still gets its own index and counts towards the
  // 3, but lookup by id keeps finding b.
  Parameter* dup = c.addParameter(new Parameter("dup", 0));
  // A null parameter is handed back as null and takes up no index.
  EXPECT_EQ(c.addParameter(static_cast<Parameter*>(nullptr)), nullptr);
  ASSERT_EQ(c.getParameterCount(), 3);
  EXPECT_EQ(c.getParameterByIndex(0), a);
  EXPECT_EQ(c.getParameterByIndex(2), dup);
  EXPECT_EQ(c.getParameterByIndex(3), nullptr);
  EXPECT_EQ(c.getParameterByIndex(-1), nullptr);
  EXPECT_EQ(c.getParameter(0x70727374), a);
  EXPECT_EQ(c.getParameter(0), b);  // the first registered wins
  EXPECT_EQ(c.getParameter(5), nullptr);
  c.removeAll();
  EXPECT_EQ(c.getParameterCount(), 0);
  // Lookup by id must be emptied together with the list, or it would still return a removed
  // parameter.
  EXPECT_EQ(c.getParameter(0), nullptr);
}
