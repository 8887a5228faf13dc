#pragma once
// A plug-in base that records what the editor tells the host, images made on
// the spot, and a throw-away bundle folder for the editor to find them in.

#include "iplug/IGraphics.h"
#include "iplug/IPlugBase.h"
#include "iplug/IPlugModule.h"
#include "lice/lice.h"
#include "lice/lice_png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>
#ifdef _WIN32
#include <direct.h>
#endif

namespace editortest
{
// What reached the host, in order.
struct HostEvent
{
  enum Kind
  {
    kBegin,
    kPerform,
    kEnd,
    kMenu,
  };
  Kind kind;
  int param;
  double value;  // performEdit's normalised value
  int x, y;      // where the context menu opens
};

inline std::string Describe(const std::vector<HostEvent>& events)
{
  std::string s;
  for (const HostEvent& e : events)
  {
    char line[96];
    switch (e.kind)
    {
      case HostEvent::kBegin: std::snprintf(line, sizeof(line), "begin %d; ", e.param); break;
      case HostEvent::kPerform: std::snprintf(line, sizeof(line), "perform %d %.6f; ", e.param, e.value); break;
      case HostEvent::kEnd: std::snprintf(line, sizeof(line), "end %d; ", e.param); break;
      case HostEvent::kMenu: std::snprintf(line, sizeof(line), "menu %d at %d,%d; ", e.param, e.x, e.y); break;
    }
    s += line;
  }
  return s;
}

// Kinds and parameters only, "B0 P0 E0 M3", for comparing sequences.
inline std::string Sequence(const std::vector<HostEvent>& events)
{
  std::string s;
  for (const HostEvent& e : events)
  {
    if (!s.empty()) s += ' ';
    s += "BPEM"[e.kind];
    s += std::to_string(e.param);
  }
  return s;
}

// Four parameters of the four kinds the editor treats differently.
class RecordingPlug : public IPlugBase
{
public:
  enum
  {
    kGain = 0,  // continuous, -60..20 dB, step 0.1
    kFreq,      // integer 50..5000 Hz, shape 3.5
    kOn,        // on/off
    kOut,       // enumeration of 4
    kNumParams
  };

  RecordingPlug()
    : IPlugBase(kNumParams, "2-2", 1, "Recorder", "", "Test", 0x10000, 1, 2, 0, false, false, false, kAPIVST3)
  {
    GetParam(kGain)->InitDouble("Gain", 0.0, -60.0, 20.0, 0.1, "dB");
    GetParam(kFreq)->InitInt("Freq", 250, 50, 5000, "Hz");
    GetParam(kFreq)->SetShape(3.5);
    GetParam(kOn)->InitBool("On", true);
    GetParam(kOut)->InitEnum("Out", 0, 4);
  }

  void PopupHostContextMenuForParam(int idx, int x, int y) override
  {
    events.push_back({HostEvent::kMenu, idx, 0.0, x, y});
  }
  void BeginInformHostOfParamChange(int idx) override { events.push_back({HostEvent::kBegin, idx, 0.0, 0, 0}); }
  void InformHostOfParamChange(int idx, double v) override { events.push_back({HostEvent::kPerform, idx, v, 0, 0}); }
  void EndInformHostOfParamChange(int idx) override { events.push_back({HostEvent::kEnd, idx, 0.0, 0, 0}); }
  void OnParamChange(int idx) override { changes.push_back(idx); }

  std::vector<HostEvent> events;
  std::vector<int> changes;
};

inline void MakeDirs(const std::string& path)
{
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/')
    {
#ifdef _WIN32
      _mkdir(path.substr(0, i).c_str());
#else
      mkdir(path.substr(0, i).c_str(), 0755);
#endif
    }
}

// Colour of frame k (from 1) of a test strip: red carries k, so a pixel tells
// which frame was drawn.
inline LICE_pixel FrameColour(int k, unsigned alpha = 255) { return LICE_RGBA(3u * k, 90, 200, alpha); }

// A strip of n frames of w x frameH, frame k filled with FrameColour(k).
inline bool WriteStrip(const std::string& path, int w, int frameH, int n, unsigned alpha = 255)
{
  LICE_MemBitmap bmp(w, frameH * n);
  // Pixel by pixel: a fill would blend, and lose the alpha.
  for (int k = 1; k <= n; ++k)
    for (int y = (k - 1) * frameH; y < k * frameH; ++y)
      for (int x = 0; x < w; ++x) LICE_PutPixel(&bmp, x, y, FrameColour(k, alpha));
  return LICE_WritePNG(path.c_str(), &bmp, true);
}

inline const LICE_pixel kBackgroundColour = LICE_RGBA(20, 40, 60, 255);

inline bool WriteSolid(const std::string& path, int w, int h, LICE_pixel colour)
{
  LICE_MemBitmap bmp(w, h);
  LICE_Clear(&bmp, colour);
  return LICE_WritePNG(path.c_str(), &bmp, true);
}

// A bundle folder "<root>/TalvorVeskar.vst3/Contents/{x86_64-linux,Resources}/"
// that the editor takes as the module's; the image store is emptied around
// each test, as a fresh process would have it.
class BundleFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::string(TV_TEST_OUT_DIR) + "/bundles/" + info->test_suite_name() + "." + info->name();
    contents = root + "/TalvorVeskar.vst3/Contents/";
    resources = contents + "Resources/";
    MakeDirs(contents + "x86_64-linux");
    MakeDirs(resources);
    // Nothing of an earlier test's images.
    for (const char* name : {"background", "goldknob", "goldbutton", "slopeswitch", "outswitch", "strip", "plain"})
      std::remove((resources + name + ".png").c_str());
    IPlugSetModuleFolder((contents + "x86_64-linux/").c_str());
    IGraphics::FreeImageStore();
  }
  void TearDown() override
  {
    IGraphics::FreeImageStore();
    IPlugSetModuleFolder("");
  }

  // The five editor images with FrameColour frames, at their real sizes.
  void WriteEditorImages(unsigned knobAlpha = 255)
  {
    ASSERT_TRUE(WriteSolid(resources + "background.png", 560, 285, kBackgroundColour));
    ASSERT_TRUE(WriteStrip(resources + "goldknob.png", 64, 64, 64, knobAlpha));
    ASSERT_TRUE(WriteStrip(resources + "goldbutton.png", 32, 32, 2));
    ASSERT_TRUE(WriteStrip(resources + "slopeswitch.png", 57, 25, 2));
    ASSERT_TRUE(WriteStrip(resources + "outswitch.png", 57, 25, 4));
  }

  std::string root, contents, resources;
};
}  // namespace editortest
