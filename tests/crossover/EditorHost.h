#pragma once
// The plug-in with its editor as a host sees them: the shared recording
// component handler, and the plug-in made inside a bundle folder whose images
// the test chooses.

#include "../common/HostObjects.h"
#include "../iplug/EditorTestSupport.h"

#include "crossover/IKnobMultiControlText.h"
#include "crossover/TalvorVeskar.h"
#include "iplug/IPlugVST3View.h"
#include "vst3/abi/vst3controller.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace editortest
{
using namespace Steinberg;

using host::RecordingHandler;

inline bool CopyFile(const std::string& from, const std::string& to)
{
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  if (!in || !out) return false;
  out << in.rdbuf();
  return static_cast<bool>(out);
}

// Control indices of the layout, in attach order.
enum ELayoutControl
{
  kCtlBackground = 0,
  kCtlVersion,
  kCtlGainLow,
  kCtlGainMid,
  kCtlGainHigh,
  kCtlLowFreq,
  kCtlHighFreq,
  kCtlDryWet,
  kCtlLowSlope,
  kCtlHighSlope,
  kCtlLowOut,
  kCtlMidOut,
  kCtlHighOut,
  kCtlLowOn,
  kCtlMidOn,
  kCtlHighOn,
  kCtlBypass,
  kNumLayoutControls
};

// A plug-in made in a bundle folder of its own, with a recording handler.
class PlugFixture : public BundleFixture
{
protected:
  void SetUp() override
  {
    BundleFixture::SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    WriteImages();
    if (::testing::Test::HasFatalFailure()) return;
    plug = new TalvorVeskar(IPlugInstanceInfo());
    graphics = plug->GetGUI();
    ASSERT_NE(graphics, nullptr);
    handler.logsRestarts = false;  // the edits alone
    plug->setComponentHandler(&handler);
  }
  void TearDown() override
  {
    if (plug)
    {
      plug->setComponentHandler(nullptr);
      plug->release();
    }
    EXPECT_EQ(handler.refs.load(), 1u) << "the plug-in gave back every reference to the handler";
    BundleFixture::TearDown();
  }
  // The images the plug-in finds; test images with FrameColour frames unless a test says otherwise.
  virtual void WriteImages() { WriteEditorImages(); }

  IControl* Control(int idx) const { return graphics->GetControl(idx); }
  IKnobMultiControlText* TextKnob(int idx) const { return dynamic_cast<IKnobMultiControlText*>(Control(idx)); }
  IParam* Param(int idx) const { return plug->GetParam(idx); }

  void Press(int x, int y, IMouseMod mod = IMouseMod(true)) { graphics->OnMouseDown(x, y, &mod); }
  void Release(int x, int y, IMouseMod mod = IMouseMod(true)) { graphics->OnMouseUp(x, y, &mod); }
  void Click(int x, int y, IMouseMod mod = IMouseMod(true))
  {
    Press(x, y, mod);
    Release(x, y, mod);
  }
  // A drag from (x, y) straight up by `up` pixels in one-pixel steps (down when negative).
  void DragUp(int x, int y, int up, IMouseMod mod = IMouseMod(true))
  {
    Press(x, y, mod);
    const int step = up >= 0 ? 1 : -1;
    for (int i = 1; i <= up * step; ++i) graphics->OnMouseDrag(x, y - i * step, &mod);
    Release(x, y - up, mod);
  }
  void DrawAll()
  {
    IRECT area;
    while (graphics->IsDirty(&area)) graphics->Draw(&area);
  }
  LICE_pixel Pixel(int x, int y) { return LICE_GetPixel(graphics->GetDrawBitmap(), x, y); }

  TalvorVeskar* plug = nullptr;
  IGraphics* graphics = nullptr;
  RecordingHandler handler;
};

// Tests that hand the editor its images as files. Only the Linux editor reads
// files; the Windows modules carry their images as resources, which the
// Windows host tests check through the real module.
class FileImagesFixture : public PlugFixture
{
protected:
  void SetUp() override
  {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows editors read their images from the module's resources";
#endif
    PlugFixture::SetUp();
  }
};
}  // namespace editortest
