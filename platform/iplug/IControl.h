#pragma once
// Editor controls. [main thread] Controls run where the editor's events and its
// redraw timer run and take no lock themselves; an edit reaches the plug-in
// through SetDirty(true), which takes the instance lock inside
// IPlugBase::SetParameterFromGUI. Values are normalised 0..1.

#include "iplug/IPlugStructs.h"

class IPlugBase;
class IGraphics;

class IControl
{
public:
  IControl(IPlugBase* plug, IRECT rect, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Mouse handlers, called by the editor's dispatch with editor coordinates.
  virtual void OnMouseDown(int, int, IMouseMod*) {}
  virtual void OnMouseUp(int, int, IMouseMod*) {}
  virtual void OnMouseDrag(int, int, int, int, IMouseMod*) {}
  // Back to the default value, once the plug-in has sent one.
  virtual void OnMouseDblClick(int x, int y, IMouseMod* mod);
  // 0.01 per wheel step, 0.001 with shift or control.
  virtual void OnMouseWheel(int x, int y, IMouseMod* mod, int steps);
  virtual bool OnKeyDown(int, int, int) { return false; }
  virtual void OnMouseOver(int, int, IMouseMod*) {}
  virtual void OnMouseOut() {}

  // Draws into the editor's surface; the editor has set the clip.
  virtual bool Draw(IGraphics* graphics) = 0;

  // A value from the plug-in, never sent back. The first one is also the default.
  virtual void SetValueFromPlug(double value);
  // A value the user typed, already normalised; sent when it differs.
  virtual void SetValueFromUserInput(double value);
  virtual void TextFromTextEntry(const char*) {}
  virtual void Hide(bool hide);
  // Greyed out: drawn at a quarter weight and passed over by the mouse.
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y) const { return mTargetRECT.Contains(x, y); }
  // Clamps the value and marks for redraw; push sends the value to the plug-in as an edit.
  virtual void SetDirty(bool push = true);
  // End of a redraw: clean, unless one further redraw was asked for.
  virtual void SetClean();
  virtual bool IsDirty() const { return mDirty; }
  virtual void OnGUIIdle() {}

  // Opens the editor's value prompt over textRect (bound, prompt-enabled controls only).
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
  bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  IPlugBase* GetPlug() const { return mPlug; }
  IGraphics* GetGUI() const { return mGraphics; }

  // Set by IGraphics when the control is attached.
  void SetGUI(IGraphics* graphics) { mGraphics = graphics; }

protected:
  IPlugBase* mPlug;
  IGraphics* mGraphics = nullptr;
  IRECT mRECT, mTargetRECT;
  int mParamIdx;
  double mValue = 0.0, mDefaultValue = -1.0, mClampLo = 0.0, mClampHi = 1.0;
  bool mDirty = true, mHide = false, mGrayed = false, mDisablePrompt = true, mDblAsSingleClick = false;
  bool mRedraw = false;  // one further redraw after the next one
  IChannelBlend mBlend;
  IText mText;
  int mTextEntryLength = 7;
};

// A bitmap drawn at the frame of its value; takes no input of its own.
class IBitmapControl : public IControl
{
public:
  // Placed at (x, y), one frame in size.
  IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                 int blendMethod = IChannelBlend::kBlendNone);
  IBitmapControl(IPlugBase* plug, IRECT rect, int paramIdx, const IBitmap* bitmap,
                 int blendMethod = IChannelBlend::kBlendNone);

  bool Draw(IGraphics* graphics) override;

  const IBitmap& GetBitmap() const { return mBitmap; }

  // 1 + trunc(0.5 + v (N - 1)), limited to 1..N; 1 for N <= 1 or a value that is not a number.
  static int FrameForValue(double value, int nFrames);

protected:
  IBitmap mBitmap;
};

// A fixed text in its own copy of a style; bound to no parameter.
class ITextControl : public IControl
{
public:
  ITextControl(IPlugBase* plug, IRECT rect, const IText* text, const char* str = "");

  bool Draw(IGraphics* graphics) override;

  void SetTextFromPlug(const char* str);
  const char* GetString() const { return mStr; }

protected:
  char mStr[256];
};

// Turned by dragging; the frame or drawing is the subclass's.
class IKnobControl : public IControl
{
public:
  enum EDirection
  {
    kVertical = 0,
    kHorizontal = 1,
  };

  IKnobControl(IPlugBase* plug, IRECT rect, int paramIdx, int direction = kVertical, double gearing = 4.0);

  // value += dy / (T - B) / g (vertical) or dx / (R - L) / g (horizontal); g x 10 with shift or control.
  void OnMouseDrag(int x, int y, int dx, int dy, IMouseMod* mod) override;

  int GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }

protected:
  int mDirection;
  double mGearing;
};

// A knob drawn as one frame of a multi-frame strip.
class IKnobMultiControl : public IKnobControl
{
public:
  IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap, int direction = kVertical,
                    double gearing = 4.0);

  bool Draw(IGraphics* graphics) override;

  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};

// A multi-position switch or a button.
class ISwitchControl : public IBitmapControl
{
public:
  enum EClickMode
  {
    kZonesTopToBottom = 0,
    kZonesLeftToRight = 1,
    kStep = 2,  // any other value steps too
  };

  ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap, int clickMode = kStep);

  // Zone i of N sets i / (N - 1), a zone edge changes nothing; stepping wraps past the last frame.
  void OnMouseDown(int x, int y, IMouseMod* mod) override;
  // One more press.
  void OnMouseDblClick(int x, int y, IMouseMod* mod) override;

  int GetClickMode() const { return mClickMode; }

protected:
  int mClickMode;
};
