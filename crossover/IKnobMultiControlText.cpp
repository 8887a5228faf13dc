#include "crossover/IKnobMultiControlText.h"

#include "iplug/IGraphics.h"
#include "iplug/IPlugBase.h"

namespace
{
IRECT ImageRect(const IRECT& rect, const IBitmap* bitmap)
{
  if (!bitmap) return IRECT(rect.L, rect.T, rect.L, rect.T);
  const int n = bitmap->N > 0 ? bitmap->N : 1;
  return IRECT(rect.L, rect.T, rect.L + bitmap->W, rect.T + bitmap->H / n);
}
}  // namespace

IKnobMultiControlText::IKnobMultiControlText(IPlugBase* plug, IRECT rect, int paramIdx, IBitmap* bitmap, IText* text)
  : IKnobControl(plug, rect, paramIdx, kVertical, 4.0),
    mValueTextRect(rect.L, rect.B - kValueTextHeight, rect.R, rect.B),
    mKnobImageRect(ImageRect(rect, bitmap))
{
  if (bitmap) mKnobBitmap = *bitmap;
  if (text) mText = *text;
  mDisablePrompt = false;
}

bool IKnobMultiControlText::Draw(IGraphics* graphics)
{
  const int frame = IBitmapControl::FrameForValue(mValue, mKnobBitmap.N);
  graphics->DrawBitmap(&mKnobBitmap, &mKnobImageRect, frame, &mBlend);

  const IParam* param = mPlug->GetParam(mParamIdx);
  char display[IParam::kMaxTextLen];
  param->GetDisplayForHost(param->Value(), false, display, true);
  mValueText.Set(display);
  mValueText.Append(" ");
  mValueText.Append(param->GetLabelForHost());
  if (!display[0]) return true;

  // DrawIText takes a writable text; the buffer is ours and is not changed.
  char* text = const_cast<char*>(mValueText.Get());
  return graphics->DrawIText(&mText, text, &mValueTextRect, false);
}

void IKnobMultiControlText::OnMouseDown(int x, int y, IMouseMod* mod)
{
  if (mValueTextRect.Contains(x, y))
  {
    PromptUserInput(&mValueTextRect);
    return;
  }
  OnMouseDrag(x, y, 0, 0, mod);
}

void IKnobMultiControlText::OnMouseDblClick(int, int, IMouseMod*)
{
  if (mDefaultValue < 0.0) return;
  mValue = mDefaultValue;
  SetDirty(true);
}
