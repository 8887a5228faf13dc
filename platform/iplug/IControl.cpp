#include "iplug/IControl.h"

#include "iplug/IPlugBase.h"

IControl::IControl(IPlugBase* plug, IRECT rect, int paramIdx, IChannelBlend blend)
  : mPlug(plug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx), mBlend(blend)
{
}

void IControl::OnMouseDown(int x, int y, IMouseMod* mod)
{
  if (mDblAsSingleClick) OnMouseDblClick(x, y, mod);
}

void IControl::OnMouseDblClick(int, int, IMouseMod*)
{
  if (mDefaultValue < 0.0) return;
  mValue = mDefaultValue;
  SetDirty(true);
}

void IControl::OnMouseWheel(int, int, IMouseMod* mod, int steps)
{
  bool fine = mod && (mod->S || mod->C);
  mValue += (fine ? 0.001 : 0.01) * steps;
  SetDirty(true);
}

void IControl::SetValueFromPlug(double value)
{
  if (mDefaultValue < 0.0)
  {
    mValue = mDefaultValue = value;
    return;
  }
  if (value != mValue)
  {
    mValue = value;
    SetDirty(false);
    mRedraw = true;
  }
}

void IControl::SetValueFromUserInput(double value)
{
  if (value == mValue) return;
  mValue = value;
  SetDirty(true);
  mRedraw = true;
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::GrayOut(bool gray)
{
  mGrayed = gray;
  mBlend.mWeight = gray ? 0.25 : 1.0;
  SetDirty(false);
}

void IControl::SetDirty(bool push)
{
  if (mValue < mClampLo) mValue = mClampLo;
  if (mValue > mClampHi) mValue = mClampHi;
  mDirty = true;
  if (push && mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, mValue);
}

void IControl::SetClean()
{
  mDirty = mRedraw;
  mRedraw = false;
}

void IControl::PromptUserInput(IRECT*)
{
  // The editor object opens the prompt; see IGraphics.
}
