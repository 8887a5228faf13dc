#include "iplug/IPlugBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A bare instance that records what the framework calls.
class RecordingPlug : public IPlugBase
{
public:
  explicit RecordingPlug(const char* io = "2-2 2-8")
    : IPlugBase(3, io, 2, "Name", "", "Maker", 0x10001, 1, 2, 0, false, false, false, kAPIVST3)
  {
    GetParam(0)->InitDouble("gain", 0.0, -60.0, 20.0, 0.1, "dB");
    GetParam(1)->InitBool("on", true);
    GetParam(2)->InitInt("freq", 250, 50, 5000, "Hz");
  }
  void OnParamChange(int idx) override { changes.push_back(idx); }
  std::vector<int> changes;
};

std::vector<std::string> Labels(const IPlugBase& plug, bool input)
{
  std::vector<std::string> out;
  int n = input ? plug.NInputBusLabels() : plug.NOutputBusLabels();
  for (int i = 0; i < n; ++i) out.push_back((input ? plug.GetInputBusLabel(i) : plug.GetOutputBusLabel(i))->Get());
  return out;
}
}  // namespace

TEST(IPlugBaseChannels, ChannelIOTextGivesPairsAndLargestCounts)
{
  struct Case
  {
    const char* io;
    int nIn, nOut;
    std::vector<std::pair<int, int>> legal, illegal;
  } cases[] = {
    {"2-2 2-8", 2, 8, {{2, 2}, {2, 8}}, {{1, 1}, {2, 4}, {8, 2}}},
    {"1-1", 1, 1, {{1, 1}}, {{2, 2}}},
    {"0-2 2-2", 2, 2, {{0, 2}, {2, 2}}, {{0, 0}}},
  };
  for (const Case& c : cases)
  {
    RecordingPlug plug(c.io);
    EXPECT_EQ(plug.NInChannels(), c.nIn) << c.io;
    EXPECT_EQ(plug.NOutChannels(), c.nOut) << c.io;
    for (auto [i, o] : c.legal) EXPECT_TRUE(plug.LegalIO(i, o)) << c.io << " " << i << "-" << o;
    for (auto [i, o] : c.illegal) EXPECT_FALSE(plug.LegalIO(i, o)) << c.io << " " << i << "-" << o;
    for (int ch = 0; ch < c.nOut; ++ch) EXPECT_TRUE(plug.IsOutChannelConnected(ch));
  }
}

TEST(IPlugBaseLabels, SettersReplaceAtTheIndexOrAppend)
{
  RecordingPlug plug;
  plug.SetInputBusLabel(0, "Main Input");
  plug.SetOutputBusLabel(0, "Output");
  plug.SetInputBusLabel(0, "input");
  plug.SetInputBusLabel(2, "ignored");  // inputs take 0 and 1 only
  plug.SetInputBusLabel(-1, "ignored");
  plug.SetOutputBusLabel(0, "main output");
  plug.SetOutputBusLabel(7, "output 1");  // beyond the end: appended
  plug.SetOutputBusLabel(2, "output 2");
  plug.SetOutputBusLabel(3, "output 3");
  plug.SetOutputBusLabel(-1, "ignored");
  EXPECT_EQ(Labels(plug, true), std::vector<std::string>({"input"}));
  EXPECT_EQ(Labels(plug, false), std::vector<std::string>({"main output", "output 1", "output 2", "output 3"}));
}

TEST(IPlugBaseState, SerializeWritesEveryValueInIndexOrder)
{
  RecordingPlug plug;
  ByteChunk chunk;
  ASSERT_TRUE(plug.SerializeParams(&chunk));
  ASSERT_EQ(chunk.Size(), 24);
  double values[3];
  std::memcpy(values, chunk.GetBytes(), sizeof(values));
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[1], 1.0);
  EXPECT_EQ(values[2], 250.0);
}

TEST(IPlugBaseState, UnserializeClampsWithoutRoundingThenNotifiesEveryIndex)
{
  RecordingPlug plug;
  struct Case
  {
    double stored[3];
    double expected[3];
  } cases[] = {
    {{30.0, 0.5, 10.0}, {20.0, 0.5, 50.0}},  // clamped, not rounded
    {{-70.0, 2.0, 250.9}, {-60.0, 1.0, 250.9}},
    {{NAN, INFINITY, -INFINITY}, {-60.0, 1.0, 250.9}},  // not numbers: previous values stay
  };
  for (const Case& c : cases)
  {
    ByteChunk chunk;
    for (double v : c.stored) chunk.Put(&v);
    plug.changes.clear();
    EXPECT_EQ(plug.UnserializeParams(&chunk, 0), 24);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plug.GetParam(i)->Value(), c.expected[i]) << i;
    EXPECT_EQ(plug.changes, std::vector<int>({0, 1, 2}));
  }
}

TEST(IPlugBaseState, ShortChunkKeepsWhatItDoesNotDeliver)
{
  RecordingPlug plug;
  ByteChunk chunk;
  double gain = -6.0;
  chunk.Put(&gain);
  EXPECT_LT(plug.UnserializeParams(&chunk, 0), 0);
  EXPECT_EQ(plug.GetParam(0)->Value(), -6.0);
  EXPECT_EQ(plug.GetParam(2)->Value(), 250.0);
  EXPECT_EQ(plug.changes.size(), 3u);
}

TEST(IPlugBasePresets, DefaultPresetTakesTheFirstFreeSlot)
{
  RecordingPlug plug;
  ASSERT_EQ(plug.NPresets(), 2);
  EXPECT_STREQ(plug.GetPreset(0)->mName, "empty");
  EXPECT_FALSE(plug.GetPreset(0)->mInitialized);
  ASSERT_TRUE(plug.MakeDefaultPreset("-", 1));
  EXPECT_TRUE(plug.GetPreset(0)->mInitialized);
  EXPECT_STREQ(plug.GetPreset(0)->mName, "-");
  EXPECT_EQ(plug.GetPreset(0)->mChunk.Size(), 24);
  ASSERT_TRUE(plug.MakeDefaultPreset(nullptr, 1));
  EXPECT_STREQ(plug.GetPreset(1)->mName, "Empty");
  EXPECT_FALSE(plug.MakeDefaultPreset("-", 1));  // no free slot left
}

TEST(IPlugBaseProcess, DefaultsBeforeSetUp)
{
  RecordingPlug plug;
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_EQ(plug.GetBlockSize(), 0);
  EXPECT_FALSE(plug.IsHostBypassed());
}
