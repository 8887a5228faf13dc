#include "iplug/IControl.h"

#include "iplug/IGraphics.h"
#include "iplug/IPlugBase.h"

#include <cstdio>

// ---- IControl -------------------------------------------------------------

IControl::IControl(IPlugBase* plug, IRECT rect, int paramIdx, IChannelBlend blend)
  : mPlug(plug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx), mBlend(blend)
{
}

void IControl::OnMouseDblClick(int, int, IMouseMod*)
{
  if (mDefaultValue < 0.0) return;
  mValue = mDefaultValue;
  SetDirty(true);
}

void IControl::OnMouseWheel(int, int, IMouseMod* mod, int steps)
{
  const bool fine = mod && (mod->S || mod->C);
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
  // Written so that a value that is not a number ends at the lower end.
  if (!(mValue >= mClampLo)) mValue = mClampLo;
  if (mValue > mClampHi) mValue = mClampHi;
  mDirty = true;
  if (push && mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, mValue);
}

void IControl::SetClean()
{
  mDirty = mRedraw;
  mRedraw = false;
}

void IControl::PromptUserInput(IRECT* textRect)
{
  if (mParamIdx < 0 || mDisablePrompt || !mPlug || !mGraphics) return;
  IParam* param = mPlug->GetParam(mParamIdx);
  if (!param) return;
  mGraphics->PromptUserInput(this, param, textRect);
  mRedraw = true;
}

// ---- IBitmapControl ---------------------------------------------------------

namespace
{
IRECT FrameRect(int x, int y, const IBitmap* bitmap)
{
  if (!bitmap) return IRECT(x, y, x, y);
  const int n = bitmap->N > 0 ? bitmap->N : 1;
  return IRECT(x, y, x + bitmap->W, y + bitmap->H / n);
}
}  // namespace

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap, int blendMethod)
  : IBitmapControl(plug, FrameRect(x, y, bitmap), paramIdx, bitmap, blendMethod)
{
}

IBitmapControl::IBitmapControl(IPlugBase* plug, IRECT rect, int paramIdx, const IBitmap* bitmap, int blendMethod)
  : IControl(plug, rect, paramIdx, IChannelBlend(blendMethod))
{
  if (bitmap) mBitmap = *bitmap;
}

int IBitmapControl::FrameForValue(double value, int nFrames)
{
  if (nFrames <= 1) return 1;
  const double position = 0.5 + value * (nFrames - 1);
  if (!(position >= 1.0)) return 1;  // also a value that is not a number
  if (position >= nFrames - 1) return nFrames;
  return 1 + static_cast<int>(position);
}

bool IBitmapControl::Draw(IGraphics* graphics)
{
  const int frame = FrameForValue(mValue, mBitmap.N);
  return graphics->DrawBitmap(&mBitmap, &mRECT, frame, &mBlend);
}

// ---- ITextControl -----------------------------------------------------------

ITextControl::ITextControl(IPlugBase* plug, IRECT rect, const IText* text, const char* str) : IControl(plug, rect)
{
  if (text) mText = *text;
  SetTextFromPlug(str);
}

void ITextControl::SetTextFromPlug(const char* str)
{
  std::snprintf(mStr, sizeof(mStr), "%s", str ? str : "");
  SetDirty(false);
}

bool ITextControl::Draw(IGraphics* graphics)
{
  if (!mStr[0]) return true;
  return graphics->DrawIText(&mText, mStr, &mRECT, false);
}

// ---- IKnobControl -----------------------------------------------------------

IKnobControl::IKnobControl(IPlugBase* plug, IRECT rect, int paramIdx, int direction, double gearing)
  : IControl(plug, rect, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControl::OnMouseDrag(int, int, int dx, int dy, IMouseMod* mod)
{
  double gearing = mGearing;
  if (mod && (mod->S || mod->C)) gearing *= 10.0;
  if (mDirection == kVertical)
    mValue += static_cast<double>(dy) / static_cast<double>(mRECT.T - mRECT.B) / gearing;
  else
    mValue += static_cast<double>(dx) / static_cast<double>(mRECT.R - mRECT.L) / gearing;
  SetDirty(true);
}

// ---- IKnobMultiControl --------------------------------------------------------

IKnobMultiControl::IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap, int direction,
                                     double gearing)
  : IKnobControl(plug, FrameRect(x, y, bitmap), paramIdx, direction, gearing)
{
  if (bitmap) mBitmap = *bitmap;
}

bool IKnobMultiControl::Draw(IGraphics* graphics)
{
  const int frame = IBitmapControl::FrameForValue(mValue, mBitmap.N);
  return graphics->DrawBitmap(&mBitmap, &mRECT, frame, &mBlend);
}

// ---- ISwitchControl -----------------------------------------------------------

ISwitchControl::ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap, int clickMode)
  : IBitmapControl(plug, x, y, paramIdx, bitmap), mClickMode(clickMode)
{
}

void ISwitchControl::OnMouseDown(int x, int y, IMouseMod*)
{
  const int n = mBitmap.N;
  if (n < 2)
  {
    // One position only: every press lands on it.
    mValue = 0.0;
  }
  else if (mClickMode == kZonesTopToBottom || mClickMode == kZonesLeftToRight)
  {
    const bool vertical = mClickMode == kZonesTopToBottom;
    const int origin = vertical ? mRECT.T : mRECT.L;
    const int size = (vertical ? mRECT.H() : mRECT.W()) / n;
    const int p = vertical ? y : x;
    // Zones are open bands: a press on an edge, or in what the division leaves over, changes nothing.
    for (int i = 0; i < n && size > 0; ++i)
    {
      if (p > origin + i * size && p < origin + (i + 1) * size)
      {
        mValue = static_cast<double>(i) / static_cast<double>(n - 1);
        break;
      }
    }
  }
  else
  {
    mValue += 1.0 / static_cast<double>(n - 1);
  }
  if (mValue > 1.001) mValue = 0.0;
  SetDirty(true);
}

void ISwitchControl::OnMouseDblClick(int x, int y, IMouseMod* mod) { OnMouseDown(x, y, mod); }
