#pragma once
// Base of editor controls. [main thread] Controls run where the editor's events
// and its redraw timer run; an edit reaches the plug-in through SetDirty(true).

#include "iplug/IPlugStructs.h"

class IPlugBase;
class IGraphics;

class IControl
{
public:
  IControl(IPlugBase* plug, IRECT rect, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
  virtual ~IControl() = default;

  virtual void OnMouseDown(int x, int y, IMouseMod* mod);
  virtual void OnMouseUp(int, int, IMouseMod*) {}
  virtual void OnMouseDrag(int, int, int, int, IMouseMod*) {}
  virtual void OnMouseDblClick(int x, int y, IMouseMod* mod);
  virtual void OnMouseWheel(int x, int y, IMouseMod* mod, int steps);
  virtual bool OnKeyDown(int, int, int) { return false; }
  virtual void OnMouseOver(int, int, IMouseMod*) {}
  virtual void OnMouseOut() {}

  virtual bool Draw(IGraphics* graphics) = 0;

  // A value from the plug-in, normalised; never sent back.
  virtual void SetValueFromPlug(double value);
  virtual void SetValueFromUserInput(double value);
  virtual void TextFromTextEntry(const char*) {}
  virtual void Hide(bool hide);
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y) const { return mTargetRECT.Contains(x, y); }
  // Clamps the value and marks for redraw; push sends the value to the plug-in as an edit.
  virtual void SetDirty(bool push = true);
  virtual void SetClean();
  virtual bool IsDirty() const { return mDirty; }
  virtual void OnGUIIdle() {}

  void PromptUserInput(IRECT* textRect);

  int ParamIdx() const { return mParamIdx; }
  double GetValue() const { return mValue; }
  double GetDefaultValue() const { return mDefaultValue; }
  void SetValue(double value) { mValue = value; }
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  const IChannelBlend& GetBlend() const { return mBlend; }
  const IText& GetText() const { return mText; }
  IText* GetTextPtr() { return &mText; }
  bool IsHidden() const { return mHide; }
  bool IsGrayed() const { return mGrayed; }
  bool IsPromptDisabled() const { return mDisablePrompt; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  IPlugBase* GetPlug() const { return mPlug; }

protected:
  IPlugBase* mPlug;
  IRECT mRECT, mTargetRECT;
  int mParamIdx;
  double mValue = 0.0, mDefaultValue = -1.0, mClampLo = 0.0, mClampHi = 1.0;
  bool mDirty = true, mHide = false, mGrayed = false, mDisablePrompt = true, mDblAsSingleClick = false;
  bool mRedraw = false;  // one further redraw after the next one
  IChannelBlend mBlend;
  IText mText;
  int mTextEntryLength = 7;
};
