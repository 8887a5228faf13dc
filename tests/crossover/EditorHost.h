#pragma once
// The plug-in with its editor as a host sees them: a component handler that
// records the edits and context menus it is asked for, and the plug-in made
// inside a bundle folder whose images the test chooses.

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

// Records "begin 3", "perform 3 0.5", "end 3" and "menu 3 at 10,20", in order.
class RecordingHandler : public Vst::IComponentHandler, public Vst::IComponentHandler3, public Vst::IContextMenu
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
      *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (offersMenus && FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler3::iid))
      *obj = static_cast<Vst::IComponentHandler3*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  // Owned by the test; the counts show that every reference taken is given back.
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }

  tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return Log("begin %u", id); }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue v) override
  {
    values.push_back(v);
    return Log("perform %u", id);
  }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override { return Log("end %u", id); }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

  Vst::IContextMenu* PLUGIN_API createContextMenu(IPlugView* view, const Vst::ParamID* paramID) override
  {
    menuView = view;
    menuParam = paramID ? static_cast<int>(*paramID) : -1;
    if (!returnsMenu) return nullptr;
    addRef();
    return this;
  }
  int32 PLUGIN_API getItemCount() override { return 0; }
  tresult PLUGIN_API getItem(int32, Vst::IContextMenuItem&, Vst::IContextMenuTarget**) override { return kResultFalse; }
  tresult PLUGIN_API addItem(const Vst::IContextMenuItem&, Vst::IContextMenuTarget*) override { return kResultOk; }
  tresult PLUGIN_API removeItem(const Vst::IContextMenuItem&, Vst::IContextMenuTarget*) override { return kResultOk; }
  tresult PLUGIN_API popup(UCoord x, UCoord y) override
  {
    char line[64];
    std::snprintf(line, sizeof(line), "menu %d at %d,%d", menuParam, x, y);
    log.push_back(line);
    return kResultOk;
  }

  std::string Joined() const
  {
    std::string s;
    for (const std::string& line : log) s += (s.empty() ? "" : "; ") + line;
    return s;
  }
  void Clear()
  {
    log.clear();
    values.clear();
  }

  std::vector<std::string> log;
  std::vector<double> values;  // of the performEdits, in order
  std::atomic<uint32> refs{1};
  bool offersMenus = true, returnsMenu = true;
  IPlugView* menuView = nullptr;
  int menuParam = -1;

private:
  tresult Log(const char* format, Vst::ParamID id)
  {
    char line[32];
    std::snprintf(line, sizeof(line), format, id);
    log.push_back(line);
    return kResultOk;
  }
};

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
