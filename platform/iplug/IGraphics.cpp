#include "iplug/IGraphics.h"

#include "iplug/IParam.h"
#include "iplug/IPlugBase.h"
#include "iplug/IPlugModule.h"
#include "lice/lice.h"
#include "lice/lice_png.h"
#include "lice/lice_text.h"
#include "wdl/mutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

// ---- The process-wide image store ---------------------------------------------
//
// Every editor of every instance shares the decoded images; they live until the
// module is unloaded (the store is a static object of the module). Lookups and
// additions hold the store's recursive lock; decoding runs outside it, so two
// editors may decode the same image at once, and the second to add keeps the
// first one's.

namespace
{
class ImageStore
{
public:
  ImageStore() = default;
  ~ImageStore() { Free(); }
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  LICE_IBitmap* Find(int id)
  {
    WDL_MutexLock lock(&mMutex);
    auto it = mImages.find(id);
    return it == mImages.end() ? nullptr : it->second;
  }

  // Takes bmp; returns the image stored under id from now on.
  LICE_IBitmap* Add(int id, LICE_IBitmap* bmp)
  {
    WDL_MutexLock lock(&mMutex);
    auto it = mImages.find(id);
    if (it != mImages.end())
    {
      delete bmp;
      return it->second;
    }
    mImages[id] = bmp;
    return bmp;
  }

  void Free()
  {
    WDL_MutexLock lock(&mMutex);
    for (auto& entry : mImages) delete entry.second;
    mImages.clear();
  }

private:
  WDL_Mutex mMutex;
  std::map<int, LICE_IBitmap*> mImages;
};

ImageStore& Store()
{
  static ImageStore store;
  return store;
}

const char* BaseName(const char* name)
{
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

LICE_pixel ToPixel(const IColor& c)
{
  return LICE_RGBA(static_cast<unsigned>(c.R), static_cast<unsigned>(c.G), static_cast<unsigned>(c.B),
                   static_cast<unsigned>(c.A));
}

LICE_Rect ToLiceRect(const IRECT& r) { return LICE_Rect{r.L, r.T, r.R, r.B}; }

// The number at the start of txt: [+-]digits[.digits], read the same in every
// locale. No digits reads as 0. A rule of its own, not the VST 3 adapter's
// FirstNumber: the entry lets only TextEntryCharacters through, so there is no
// unit or comma to skip, and an empty or bare-sign entry means 0. The fraction
// is divided once, so a short entry reads as the nearest double.
double ParseLeadingNumber(const char* txt)
{
  const char* p = txt ? txt : "";
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  double mantissa = 0.0, scale = 1.0;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p, digits = true) mantissa = mantissa * 10.0 + (*p - '0');
  if (*p == '.')
    for (++p; *p >= '0' && *p <= '9'; ++p, digits = true)
    {
      mantissa = mantissa * 10.0 + (*p - '0');
      scale *= 10.0;
    }
  if (!digits) return 0.0;
  const double value = mantissa / scale;
  return negative ? -value : value;
}
}  // namespace

void IGraphics::FreeImageStore() { Store().Free(); }

// ---- The editor-drawn value entry ------------------------------------------------

struct IGraphics::TextEntry
{
  IControl* mControl;
  IParam* mParam;
  IRECT mRECT;  // the text strip, one pixel wider and taller
  IText mStyle;
  std::string mText;
  size_t mCaret;
  bool mAllSelected;  // the initial text, replaced by the first character typed
  bool mDirty;
  const char* mAccepted;
  size_t mMaxLen;
  LICE_CachedFont mFont;
  bool mFontValid;
};

// ---- IGraphics ------------------------------------------------------------------

IGraphics::IGraphics(IPlugBase* plug, int width, int height, int refreshFPS)
  : mPlug(plug),
    mWidth(width),
    mHeight(height),
    mFPS(refreshFPS > 0 ? refreshFPS : 30),
    mDrawBitmap(new LICE_MemBitmap())
{
}

IGraphics::~IGraphics()
{
  // A derived window has closed itself already; this ends the offscreen state.
  IGraphics::CloseWindow();
  mControls.Empty(true);
  mFonts.Empty(true);
  delete mDrawBitmap;
}

bool IGraphics::OpenWindow(void*) { return false; }

void IGraphics::CloseWindow()
{
  CloseTextEntry(false);
  EndOpenEdit();
  mMouseCapture = -1;
}

bool IGraphics::OnTimerTick()
{
  // Values that came with audio blocks reach the controls here, on the main thread, never from the audio thread.
  if (mPlug) mPlug->ShowAudioBlockChanges();
  IRECT area;
  if (!IsDirty(&area)) return false;
  Draw(&area);
  PresentArea(area);
  return true;
}

int IGraphics::AttachControl(IControl* control)
{
  control->SetGUI(this);
  mControls.Add(control);
  return mControls.GetSize() - 1;
}

void IGraphics::AttachBackground(int id, const char* name)
{
  IBitmap bitmap = LoadIBitmap(id, name, 1, false);
  IRECT rect(0, 0, bitmap.W, bitmap.H);
  // Without the image the background still covers the editor.
  if (!bitmap.mData) rect = IRECT(0, 0, mWidth, mHeight);
  IControl* background = new IBitmapControl(mPlug, rect, -1, &bitmap, IChannelBlend::kBlendClobber);
  background->SetGUI(this);
  mControls.Insert(0, background);
}

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHoriz)
{
  LICE_IBitmap* image = Store().Find(id);
  if (!image)
  {
    LICE_IBitmap* decoded = OSLoadBitmap(id, name);
    if (decoded) image = Store().Add(id, decoded);
  }
  if (!image) return IBitmap(nullptr, 0, 0, nStates, framesAreHoriz);
  return IBitmap(image, image->getWidth(), image->getHeight(), nStates, framesAreHoriz);
}

std::string IGraphics::GetResourceFolder() const
{
  std::string folder = IPlugGetModuleFolder();
  // ".../Contents/x86_64-linux/" -> ".../Contents/Resources/"
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const size_t sep = folder.find_last_of("/\\");
  if (sep == std::string::npos) return std::string();
  folder.erase(sep + 1);
  folder += "Resources";
  folder += folder[sep];
  return folder;
}

bool IGraphics::HasPNGExtension(const char* name)
{
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (!dot) return false;
  const char* ext = dot + 1;
  const char png[] = "png";
  for (int i = 0; i < 3; ++i)
  {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != png[i]) return false;
  }
  return ext[3] == '\0';
}

LICE_IBitmap* IGraphics::OSLoadBitmap(int id, const char* name)
{
  if (!HasPNGExtension(name)) return nullptr;
  const std::string folder = GetResourceFolder();
  if (folder.empty())
  {
    std::fprintf(stderr, "IGraphics: no resource folder for image %d (%s)\n", id, name);
    return nullptr;
  }
  const std::string path = folder + BaseName(name);
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
  {
    std::fprintf(stderr, "IGraphics: image %d not found: %s\n", id, path.c_str());
    return nullptr;
  }
  return LICE_LoadPNG(path.c_str());
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (!normalized)
  {
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    value = param->GetNormalized(value);
  }
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* control = mControls.Get(i);
    if (control->ParamIdx() == paramIdx) control->SetValueFromPlug(value);
  }
}

void IGraphics::GrayOutControl(int paramIdx, bool gray)
{
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* control = mControls.Get(i);
    if (control->ParamIdx() == paramIdx) control->GrayOut(gray);
  }
}

void IGraphics::SetAllControlsDirty()
{
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->SetDirty(false);
}

void IGraphics::PrepDraw()
{
  if (mDrawBitmap->resize(mWidth, mHeight)) LICE_Clear(mDrawBitmap, LICE_RGBA(0, 0, 0, 255));
}

LICE_IBitmap* IGraphics::GetDrawBitmap() const { return mDrawBitmap; }

// ---- Drawing --------------------------------------------------------------------

bool IGraphics::IsDirty(IRECT* rect)
{
  IRECT area = mExtraDirty;
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* control = mControls.Get(i);
    if (control->IsDirty()) area = area.Union(control->GetRECT());
  }
  if (mTextEntry && mTextEntry->mDirty) area = area.Union(mTextEntry->mRECT);
  area = area.Intersect(IRECT(0, 0, mWidth, mHeight));
  if (rect) *rect = area;
  return !area.Empty();
}

void IGraphics::Draw(IRECT* rect)
{
  if (!rect) return;
  if (mDrawBitmap->getWidth() != mWidth || mDrawBitmap->getHeight() != mHeight) PrepDraw();
  mDrawRECT = rect->Intersect(IRECT(0, 0, mWidth, mHeight));
  mExtraDirty = IRECT();
  if (mDrawRECT.Empty()) return;
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* control = mControls.Get(i);
    if (!control->GetRECT().Intersects(mDrawRECT)) continue;
    if (!control->IsHidden()) control->Draw(this);
    control->SetClean();
  }
  if (mTextEntry && mTextEntry->mRECT.Intersects(mDrawRECT))
  {
    DrawTextEntry();
    mTextEntry->mDirty = false;
  }
}

LICE_Rect IGraphics::DrawClip() const
{
  // Outside a redraw the whole surface.
  return ToLiceRect(mDrawRECT.Empty() ? IRECT(0, 0, mWidth, mHeight) : mDrawRECT);
}

bool IGraphics::DrawBitmap(IBitmap* bitmap, IRECT* rect, int frame, const IChannelBlend* blend)
{
  if (!bitmap || !rect) return false;
  const float weight = blend ? static_cast<float>(blend->mWeight) : 1.0f;
  const int mode = blend && blend->mMethod == IChannelBlend::kBlendClobber ? LICE_BLIT_MODE_COPY : LICE_BLIT_USE_ALPHA;
  const LICE_Rect clip = DrawClip();
  const int n = bitmap->N > 0 ? bitmap->N : 1;
  if (frame > n) frame = n;

  LICE_IBitmap* image = static_cast<LICE_IBitmap*>(bitmap->mData);
  if (!image)
  {
    // No image: a plain fill, lighter for higher frames, so states stay visible.
    const unsigned grey = n > 1 && frame > 1 ? 64u + static_cast<unsigned>(128 * (frame - 1) / (n - 1)) : 64u;
    LICE_FillRect(mDrawBitmap, rect->L, rect->T, rect->W(), rect->H(), LICE_RGBA(grey, grey, grey, 255), weight,
                  LICE_BLIT_MODE_COPY, &clip);
    return true;
  }

  int srcX = 0, srcY = 0;
  if (n > 1 && frame > 1)
  {
    if (bitmap->mFramesAreHorizontal)
      srcX = static_cast<int>(0.5 + static_cast<double>(bitmap->W) * (frame - 1) / n);
    else
      srcY = static_cast<int>(0.5 + static_cast<double>(bitmap->H) * (frame - 1) / n);
  }
  LICE_Blit(mDrawBitmap, image, rect->L, rect->T, srcX, srcY, rect->W(), rect->H(), weight, mode, &clip);
  return true;
}

LICE_CachedFont* IGraphics::FontFor(IText* text)
{
  if (text->mCached) return static_cast<LICE_CachedFont*>(text->mCached);
  LICE_CachedFont* font = new LICE_CachedFont();
  if (!font->Create(text->mFont, text->mSize, text->mStyle))
  {
    delete font;
    return nullptr;
  }
  mFonts.Add(font);
  text->mCached = font;
  return font;
}

bool IGraphics::DrawIText(IText* text, char* str, IRECT* rect, bool measure)
{
  if (!str || !str[0]) return true;
  if (!text || !rect) return false;
  LICE_CachedFont* font = FontFor(text);
  if (!font) return false;
  if (measure)
  {
    int w = 0, h = 0;
    font->MeasureText(str, &w, &h);
    rect->R = rect->L + w;
    rect->B = rect->T + h;
    return true;
  }
  const LICE_Rect clip = DrawClip();
  return font->DrawText(mDrawBitmap, str, ToLiceRect(*rect), ToPixel(text->mColor), text->mAlign, &clip);
}

bool IGraphics::FillIRect(const IColor* color, IRECT* rect, const IChannelBlend* blend)
{
  if (!color || !rect) return false;
  const float weight = blend ? static_cast<float>(blend->mWeight) : 1.0f;
  const int mode = blend && blend->mMethod == IChannelBlend::kBlendClobber ? LICE_BLIT_MODE_COPY : LICE_BLIT_USE_ALPHA;
  const LICE_Rect clip = DrawClip();
  LICE_FillRect(mDrawBitmap, rect->L, rect->T, rect->W(), rect->H(), ToPixel(*color), weight, mode, &clip);
  return true;
}

// ---- Mouse ----------------------------------------------------------------------
//
// Host edits: a press on a bound control begins an edit before the control
// sees the press, and its release ends it after the control has seen the
// release. Changes that come without a press of their own (double click, wheel,
// an entry applied later) get a begin and an end of their own, and a release
// that no begin precedes (after the host's context menu, after a double click)
// ends nothing: hosts record automation from these pairs.

void IGraphics::BeginEdit(int paramIdx)
{
  mEditParamIdx = paramIdx;
  if (mPlug) mPlug->BeginInformHostOfParamChange(paramIdx);
}

void IGraphics::EndOpenEdit()
{
  if (mEditParamIdx < 0) return;
  const int paramIdx = mEditParamIdx;
  mEditParamIdx = -1;
  if (mPlug) mPlug->EndInformHostOfParamChange(paramIdx);
}

template <class Change>
void IGraphics::EditOutsidePress(int paramIdx, Change change)
{
  const bool ownPair = mPlug && paramIdx >= 0 && paramIdx != mEditParamIdx;
  if (ownPair) mPlug->BeginInformHostOfParamChange(paramIdx);
  change();
  if (ownPair) mPlug->EndInformHostOfParamChange(paramIdx);
}

int IGraphics::GetMouseControlIdx(int x, int y) const
{
  for (int i = mControls.GetSize() - 1; i >= 0; --i)
  {
    const IControl* control = mControls.Get(i);
    if (!control->IsHidden() && !control->IsGrayed() && control->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* mod)
{
  // An open entry takes presses on itself; a press elsewhere closes it
  // unapplied and goes no further.
  if (mTextEntry)
  {
    if (!mTextEntry->mRECT.Contains(x, y)) CloseTextEntry(false);
    return;
  }
  EndOpenEdit();  // a press whose release never came
  mMouseCapture = -1;
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return;
  IControl* control = mControls.Get(idx);
  mMouseCapture = idx;
  mMouseX = x;
  mMouseY = y;
  const int paramIdx = control->ParamIdx();
  if (mod && mod->R && paramIdx >= 0)
  {
    mMouseCapture = -1;
    if (mPlug) mPlug->PopupHostContextMenuForParam(paramIdx, x, y);
    return;
  }
  if (paramIdx >= 0) BeginEdit(paramIdx);
  control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* mod)
{
  const int idx = mMouseCapture >= 0 ? mMouseCapture : GetMouseControlIdx(x, y);
  mMouseCapture = -1;
  IControl* control = mControls.Get(idx);
  if (control) control->OnMouseUp(x, y, mod);
  EndOpenEdit();
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* mod)
{
  if (mTextEntry) return;
  IControl* control = mControls.Get(mMouseCapture);
  if (!control) return;
  const int dx = x - mMouseX, dy = y - mMouseY;
  if (dx == 0 && dy == 0) return;
  mMouseX = x;
  mMouseY = y;
  control->OnMouseDrag(x, y, dx, dy, mod);
}

void IGraphics::OnMouseDblClick(int x, int y, IMouseMod* mod)
{
  if (mTextEntry)
  {
    if (!mTextEntry->mRECT.Contains(x, y)) CloseTextEntry(false);
    return;
  }
  EndOpenEdit();
  mMouseCapture = -1;
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return;
  IControl* control = mControls.Get(idx);
  if (control->MouseDblAsSingleClick() || (mod && mod->R))
  {
    OnMouseDown(x, y, mod);
    return;
  }
  EditOutsidePress(control->ParamIdx(), [&] { control->OnMouseDblClick(x, y, mod); });
}

bool IGraphics::DoubleClickRule::IsSecondPress(bool left, unsigned long timeMs, int x, int y)
{
  const bool second = left && mHavePress && timeMs - mTimeMs <= kTimeMs && std::abs(x - mX) <= kDistancePx &&
                      std::abs(y - mY) <= kDistancePx;
  mHavePress = left && !second;
  mTimeMs = timeMs;
  mX = x;
  mY = y;
  return second;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* mod, int steps)
{
  if (mTextEntry)
  {
    CloseTextEntry(false);
    return;
  }
  IControl* control = mControls.Get(GetMouseControlIdx(x, y));
  if (!control || steps == 0) return;
  EditOutsidePress(control->ParamIdx(), [&] { control->OnMouseWheel(x, y, mod, steps); });
}

bool IGraphics::OnKeyDown(int x, int y, int key)
{
  IControl* control = mControls.Get(GetMouseControlIdx(x, y));
  return control && control->OnKeyDown(x, y, key);
}

// ---- Value prompt -----------------------------------------------------------------

void IGraphics::PromptUserInput(IControl* control, IParam* param, IRECT* textRect)
{
  if (!control || !param || !textRect || TextEntryIsOpen()) return;
  const IParam::EParamType type = param->Type();
  if (type == IParam::kTypeEnum || (type == IParam::kTypeBool && param->GetNDisplayTexts() > 0))
  {
    const int chosen = PopupParamMenu(param, textRect);
    const char* text = chosen >= 0 ? param->GetDisplayTextAtIdx(chosen) : nullptr;
    if (text) SetFromStringAfterPrompt(control, param, text);
    return;
  }
  char initial[IParam::kMaxTextLen];
  param->GetDisplayForHost(param->Value(), false, initial, false);
  CreateTextEntry(control, control->GetTextPtr(), textRect, initial, param);
}

int IGraphics::PopupParamMenu(IParam*, IRECT*) { return -1; }

void IGraphics::CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str, IParam* param)
{
  if (mTextEntry || !control || !rect) return;
  TextEntry* entry = new TextEntry();
  entry->mControl = control;
  entry->mParam = param;
  entry->mRECT = IRECT(rect->L, rect->T, rect->R + 1, rect->B + 1);
  if (text) entry->mStyle = *text;
  entry->mStyle.mCached = nullptr;
  entry->mText = str ? str : "";
  entry->mCaret = entry->mText.size();
  entry->mAllSelected = true;
  entry->mDirty = true;
  entry->mAccepted = TextEntryCharacters(param);
  entry->mMaxLen = static_cast<size_t>(control->GetTextEntryLength() > 0 ? control->GetTextEntryLength() : 0);
  entry->mFontValid = entry->mFont.Create(entry->mStyle.mFont, entry->mStyle.mSize, entry->mStyle.mStyle);
  mTextEntry = entry;
}

const char* IGraphics::GetTextEntryText() const { return mTextEntry ? mTextEntry->mText.c_str() : nullptr; }

IRECT IGraphics::GetTextEntryRECT() const { return mTextEntry ? mTextEntry->mRECT : IRECT(); }

IControl* IGraphics::GetTextEntryControl() const { return mTextEntry ? mTextEntry->mControl : nullptr; }

bool IGraphics::OnTextEntryChar(char c)
{
  if (!mTextEntry || c == '\0' || !std::strchr(mTextEntry->mAccepted, c)) return false;
  TextEntry& e = *mTextEntry;
  if (e.mAllSelected)
  {
    e.mText.clear();
    e.mCaret = 0;
    e.mAllSelected = false;
  }
  if (e.mText.size() >= e.mMaxLen) return false;
  e.mText.insert(e.mCaret, 1, c);
  ++e.mCaret;
  e.mDirty = true;
  return true;
}

bool IGraphics::OnTextEntryKey(int key)
{
  if (!mTextEntry) return false;
  TextEntry& e = *mTextEntry;
  switch (key)
  {
    case kKeyReturn: CloseTextEntry(true); return true;
    case kKeyEscape: CloseTextEntry(false); return true;
    case kKeyBackspace:
    case kKeyDelete:
      if (e.mAllSelected)
      {
        e.mText.clear();
        e.mCaret = 0;
        e.mAllSelected = false;
      }
      else if (key == kKeyBackspace && e.mCaret > 0)
        e.mText.erase(--e.mCaret, 1);
      else if (key == kKeyDelete && e.mCaret < e.mText.size())
        e.mText.erase(e.mCaret, 1);
      break;
    case kKeyLeft:
      if (!e.mAllSelected && e.mCaret > 0) --e.mCaret;
      e.mAllSelected = false;
      break;
    case kKeyRight:
      if (!e.mAllSelected && e.mCaret < e.mText.size()) ++e.mCaret;
      e.mAllSelected = false;
      break;
    case kKeyHome:
      e.mCaret = 0;
      e.mAllSelected = false;
      break;
    case kKeyEnd:
      e.mCaret = e.mText.size();
      e.mAllSelected = false;
      break;
    default: return false;
  }
  e.mDirty = true;
  return true;
}

void IGraphics::CloseTextEntry(bool apply)
{
  if (!mTextEntry) return;
  // Closed before applying: the edit may reach the plug-in, which may prompt again.
  TextEntry* entry = mTextEntry;
  mTextEntry = nullptr;
  SetAreaDirty(entry->mRECT);
  if (apply) SetFromStringAfterPrompt(entry->mControl, entry->mParam, entry->mText.c_str());
  delete entry;
}

const char* IGraphics::TextEntryCharacters(const IParam* param)
{
  return param && param->Type() == IParam::kTypeDouble ? "0123456789.-+" : "0123456789-+";
}

void IGraphics::SetFromStringAfterPrompt(IControl* control, IParam* param, const char* txt)
{
  if (!control || !param) return;
  double plain = 0.0;
  const IParam::EParamType type = param->Type();
  if ((type == IParam::kTypeEnum || type == IParam::kTypeBool) && param->MapDisplayText(txt, &plain))
  {
    // a display text names its value
  }
  else
  {
    plain = ParseLeadingNumber(txt);
    if (param->GetNegateDisplay()) plain = -plain;
  }
  const double normalized = param->GetNormalized(plain);
  if (normalized == control->GetValue()) return;
  EditOutsidePress(control->ParamIdx(), [&] { control->SetValueFromUserInput(normalized); });
}

void IGraphics::DrawTextEntry()
{
  TextEntry& e = *mTextEntry;
  IRECT box = e.mRECT;
  FillIRect(&e.mStyle.mTextEntryBGColor, &box, nullptr);
  if (!e.mFontValid) return;

  const LICE_Rect clip = ToLiceRect(e.mRECT.Intersect(mDrawRECT));
  if (clip.l >= clip.r) return;
  int textW = 0, textH = 0;
  e.mFont.MeasureText(e.mText.c_str(), &textW, &textH);
  int x = box.L + 2;
  if (e.mStyle.mAlign == IText::kAlignCenter)
    x = box.L + (box.W() - textW) / 2;
  else if (e.mStyle.mAlign == IText::kAlignFar)
    x = box.R - 2 - textW;
  const int y = box.T;
  const LICE_pixel fg = ToPixel(e.mStyle.mTextEntryFGColor);
  const LICE_pixel bg = ToPixel(e.mStyle.mTextEntryBGColor);
  const LICE_Rect textRect{x, y, x + textW + 1, box.B};

  if (e.mAllSelected && !e.mText.empty())
  {
    // The initial text shows selected: inverted.
    LICE_FillRect(mDrawBitmap, x, y + 1, textW, textH, fg, 1.0f, LICE_BLIT_MODE_COPY, &clip);
    e.mFont.DrawText(mDrawBitmap, e.mText.c_str(), textRect, bg, LICE_TEXT_ALIGN_LEFT, &clip);
    return;
  }
  e.mFont.DrawText(mDrawBitmap, e.mText.c_str(), textRect, fg, LICE_TEXT_ALIGN_LEFT, &clip);
  int caretX = x;
  if (e.mCaret > 0)
  {
    int prefixW = 0, prefixH = 0;
    e.mFont.MeasureText(e.mText.substr(0, e.mCaret).c_str(), &prefixW, &prefixH);
    caretX += prefixW;
  }
  LICE_FillRect(mDrawBitmap, caretX, y + 2, 1, textH > 2 ? textH - 1 : box.H() - 3, fg, 1.0f, LICE_BLIT_MODE_COPY,
                &clip);
}
