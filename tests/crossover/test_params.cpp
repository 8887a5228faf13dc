// The plug-in's parameter set and what construction leaves behind.

#include "Probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
struct ParamRow
{
  int idx;
  const char* name;
  IParam::EParamType type;
  double min, max, def, normalizedDefault;
  const char* defaultText;
  const char* label;  // at the default value
};

// normalizedDefault from the mathematics: ((def - min) / (max - min))^(1 / shape).
const ParamRow kParams[] = {
  {kGainLow, "Gain Low", IParam::kTypeDouble, -60, 20, 0, 0.75, "0.0", "dB"},
  {kGainMid, "Gain Mid", IParam::kTypeDouble, -60, 20, 0, 0.75, "0.0", "dB"},
  {kGainHigh, "Gain High", IParam::kTypeDouble, -60, 20, 0, 0.75, "0.0", "dB"},
  {kLowOn, "Low On", IParam::kTypeBool, 0, 1, 1, 1, "on", ""},
  {kMidOn, "Mid On", IParam::kTypeBool, 0, 1, 1, 1, "on", ""},
  {kHighOn, "High On", IParam::kTypeBool, 0, 1, 1, 1, "on", ""},
  {kLowOut, "Low Out", IParam::kTypeEnum, 0, 3, 0, 0, "0", ""},
  {kMidOut, "Mid Out", IParam::kTypeEnum, 0, 3, 0, 0, "0", ""},
  {kHighOut, "High Out", IParam::kTypeEnum, 0, 3, 0, 0, "0", ""},
  {kLowSlope, "LowSlope", IParam::kTypeEnum, 0, 1, 0, 0, "0", ""},
  {kHighSlope, "HighSlope", IParam::kTypeEnum, 0, 1, 0, 0, "0", ""},
  {kLowFreq, "Low Freq", IParam::kTypeInt, 50, 5000, 250, std::pow(200.0 / 4950.0, 1 / 3.5), "250", "Hz"},
  {kHighFreq, "High Freq", IParam::kTypeInt, 200, 18000, 2500, std::pow(2300.0 / 17800.0, 1 / 3.5), "2500", "Hz"},
  {kDryWet, "Dry/Wet", IParam::kTypeInt, 0, 100, 100, 1, "100", "%"},
  {kBypass, "Bypass", IParam::kTypeBool, 0, 1, 0, 0, "off", ""},
};

class PluginTest : public ::testing::Test
{
protected:
  std::unique_ptr<TalvorVeskar> plug = std::make_unique<TalvorVeskar>(IPlugInstanceInfo());
  IParam* Param(int idx) { return plug->GetParam(idx); }
};
}  // namespace

TEST_F(PluginTest, ParameterTable)
{
  ASSERT_EQ(plug->NParams(), 15);
  for (const ParamRow& row : kParams)
  {
    SCOPED_TRACE(row.name);
    IParam* p = Param(row.idx);
    EXPECT_STREQ(p->GetNameForHost(), row.name);
    EXPECT_EQ(p->Type(), row.type);
    EXPECT_EQ(p->GetMin(), row.min);
    EXPECT_EQ(p->GetMax(), row.max);
    EXPECT_EQ(p->Value(), row.def);
    EXPECT_EQ(p->GetDefault(), row.def);
    EXPECT_NEAR(p->GetNormalized(), row.normalizedDefault, 1e-15);
    EXPECT_STREQ(p->GetParamGroupForHost(), "");
    char text[IParam::kMaxTextLen];
    p->GetDisplayForHost(text);
    EXPECT_STREQ(text, row.defaultText);
    EXPECT_STREQ(p->GetLabelForHost(), row.label);
  }
  EXPECT_NEAR(Param(kLowFreq)->GetNormalized(), 0.39979, 5e-6);
  EXPECT_NEAR(Param(kHighFreq)->GetNormalized(), 0.55730, 5e-6);
  EXPECT_EQ(Param(kLowOut)->GetNDisplayTexts(), 0);  // bare numbers
}

TEST_F(PluginTest, SetNormalizedEdgeCases)
{
  struct Case
  {
    int idx;
    double normalized, plain;
  } cases[] = {
    {kLowFreq, 0.5, 488}, {kHighFreq, 0.5, 1773},
    {kGainLow, 0.5, -20}, {kLowOut, 0.5, 2},
    {kLowOn, 0.5, 1},     {kLowOn, 0.49, 0},
    {kDryWet, 0.505, 51}, {kMidOut, 0.16, 0},
    {kMidOut, 0.17, 1},   {kGainMid, 0.5001, -60 + 80 * 0.5001},  // not rounded to the step
  };
  for (const Case& c : cases)
  {
    Param(c.idx)->SetNormalized(c.normalized);
    EXPECT_DOUBLE_EQ(Param(c.idx)->Value(), c.plain) << Param(c.idx)->GetNameForHost() << " " << c.normalized;
  }
  for (const ParamRow& row : kParams)
  {
    Param(row.idx)->SetNormalized(0.0);
    EXPECT_EQ(Param(row.idx)->Value(), row.min) << row.name;
    Param(row.idx)->SetNormalized(1.0);
    EXPECT_EQ(Param(row.idx)->Value(), row.max) << row.name;
  }
  char text[IParam::kMaxTextLen];
  Param(kGainMid)->SetNormalized(0.5001);
  Param(kGainMid)->GetDisplayForHost(text);
  EXPECT_STREQ(text, "-20.0");
  Param(kGainMid)->Set(-0.04);
  Param(kGainMid)->GetDisplayForHost(text);
  EXPECT_STREQ(text, "-0.0");
  EXPECT_EQ(Param(kLowFreq)->GetNormalized(10.0), 0.0);
  EXPECT_EQ(Param(kLowFreq)->GetNormalized(90000.0), 1.0);
}

TEST_F(PluginTest, DefaultPresetHoldsTheDefaults)
{
  ASSERT_EQ(plug->NPresets(), 1);
  const IPreset* preset = plug->GetPreset(0);
  EXPECT_TRUE(preset->mInitialized);
  EXPECT_STREQ(preset->mName, "-");
  ASSERT_EQ(preset->mChunk.Size(), 120);
  const double expected[15] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 250, 2500, 100, 0};
  double values[15];
  std::memcpy(values, preset->mChunk.GetBytes(), sizeof(values));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(values[i], expected[i]) << i;
}

TEST_F(PluginTest, IdentityBusLabelsAndChannels)
{
  EXPECT_STREQ(plug->GetEffectName(), "TalvorVeskar");
  EXPECT_STREQ(plug->GetMfrName(), "Talvor");
  EXPECT_STREQ(plug->GetProductName(), "");
  EXPECT_EQ(plug->GetEffectVersion(), 0x10001);
  EXPECT_EQ(plug->GetUniqueID(), 0x5476566B);  // 'TvVk'
  EXPECT_EQ(plug->GetMfrID(), 0x546C7672);     // 'Tlvr'
  EXPECT_EQ(plug->GetLatency(), 0);
  EXPECT_EQ(plug->NInChannels(), 2);
  EXPECT_EQ(plug->NOutChannels(), kNumOutputChannels);
  EXPECT_TRUE(plug->LegalIO(2, 2));
  EXPECT_TRUE(plug->LegalIO(2, kNumOutputChannels));
  EXPECT_FALSE(plug->LegalIO(1, 1));
  ASSERT_EQ(plug->NInputBusLabels(), 1);
  EXPECT_STREQ(plug->GetInputBusLabel(0)->Get(), "input");
  const char* outs[kNumOutputPairs] = {"main output", "output 1", "output 2", "output 3"};
  ASSERT_EQ(plug->NOutputBusLabels(), kNumOutputPairs);
  for (int i = 0; i < kNumOutputPairs; ++i) EXPECT_STREQ(plug->GetOutputBusLabel(i)->Get(), outs[i]);
  EXPECT_EQ(plug->GetSampleRate(), 44100.0);
}

TEST_F(PluginTest, FreshInstanceHoldsWhatChangesAndResetWouldGiveTheDefaults)
{
  TalvorVeskarProbe probe(*plug);
  EXPECT_TRUE(probe.LowOn() && probe.MidOn() && probe.HighOn());
  EXPECT_EQ(probe.LowOut() | probe.MidOut() | probe.HighOut(), 0);
  EXPECT_EQ(probe.LowSlope() | probe.HighSlope(), 0);
  EXPECT_EQ(probe.LowFreq(), 250);
  EXPECT_EQ(probe.HighFreq(), 2500);
  EXPECT_EQ(probe.SampleRateInt(), 44100);
  EXPECT_EQ(probe.Mix(), 1.0);
  EXPECT_FALSE(probe.Bypass());
  for (int idx : {kGainLow, kGainMid, kGainHigh}) EXPECT_EQ(probe.Smoother(idx).mTarget, 1.0);
  EXPECT_EQ(probe.Smoother(kLowFreq).mTarget, 250.0 / 44100.0);
  EXPECT_EQ(probe.Smoother(kHighFreq).mTarget, 2500.0 / 44100.0);
  for (int i = 0; i < kNumParams; ++i)
  {
    EXPECT_EQ(probe.Smoother(i).mCurrent, 0.0) << i;  // bands fade in, crossovers sweep up
    EXPECT_EQ(probe.Smoother(i).mCoeff, 0.0) << i;
  }
}
