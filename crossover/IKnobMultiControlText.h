#pragma once
// A knob drawn as one frame of a multi-frame strip, with its parameter's value
// and unit written in a 20-pixel strip along the bottom of its rectangle. A
// press on the strip opens the value prompt; a press elsewhere takes the knob,
// which a vertical drag then turns; a double click restores the default.
//
// [main thread] Drawing reads the bound parameter without the instance lock,
// as all of the editor's drawing does; edits take it in SetParameterFromGUI.

#include "iplug/IControl.h"
#include "wdl/wdlstring.h"

class IKnobMultiControlText : public IKnobControl
{
public:
  static constexpr int kValueTextHeight = 20;  // pixels

  // paramIdx must name an existing parameter of plug. Copies bitmap and text.
  IKnobMultiControlText(IPlugBase* plug, IRECT rect, int paramIdx, IBitmap* bitmap, IText* text);
  ~IKnobMultiControlText() override = default;

  // The frame of the control's value, then "<display> <unit>" of the parameter's value.
  bool Draw(IGraphics* graphics) override;
  // The strip opens the prompt; the knob part re-sends the value (a drag step of zero).
  void OnMouseDown(int x, int y, IMouseMod* mod) override;
  // Back to the default, once the plug-in has sent one.
  void OnMouseDblClick(int x, int y, IMouseMod* mod) override;

  const IRECT& GetValueTextRECT() const { return mValueTextRect; }
  const IRECT& GetKnobImageRECT() const { return mKnobImageRect; }
  const IBitmap& GetBitmap() const { return mKnobBitmap; }
  const char* GetValueText() const { return mValueText.Get(); }

private:
  IRECT mValueTextRect;
  IRECT mKnobImageRect;
  IBitmap mKnobBitmap;
  WDL_String mValueText;
};
