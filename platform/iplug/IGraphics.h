#pragma once
// The editor object of one plug-in instance: owns the controls, draws them and
// tracks which need redrawing. [main thread] Drawing and events take no lock of
// the instance; edits take it inside IPlugBase::SetParameterFromGUI.

#include "iplug/IControl.h"
#include "iplug/IPlugStructs.h"
#include "wdl/ptrlist.h"

class IPlugBase;

class IGraphics
{
public:
  IGraphics(IPlugBase* plug, int width, int height, int refreshFPS = 0);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IPlugBase* GetPlug() const { return mPlug; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }

  // The editor owns what is attached; returns the control's index.
  int AttachControl(IControl* control);
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  int GetNControls() const { return mControls.GetSize(); }

  // Every control bound to paramIdx takes the value (plain values are normalised first).
  void SetParameterFromPlug(int paramIdx, double value, bool normalized);
  void GrayOutControl(int paramIdx, bool gray);
  void SetAllControlsDirty();

  // Prepares the drawing surface at the editor's size.
  virtual void PrepDraw() {}

protected:
  IPlugBase* mPlug;
  int mWidth, mHeight, mFPS;
  WDL_PtrList<IControl> mControls;
};
