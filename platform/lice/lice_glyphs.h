#pragma once
// What the text back ends share: every glyph's coverage rendered once and
// kept, the walk over UTF-8 text and the blending of coverage into a bitmap.
// A back end (FreeType, GDI) only opens its font and renders one glyph.

#include "lice/lice.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct LICE_Glyph
{
  bool rendered = false;
  int left = 0;  // from the pen to the first coverage column
  int top = 0;   // from the baseline up to the first coverage row
  int width = 0;
  int height = 0;
  int advance = 0;                      // whole pixels
  std::vector<unsigned char> coverage;  // width x height, 0..255
};

// Next code point of UTF-8 text; a byte that starts no valid sequence is taken
// as the Latin-1 character of that value.
uint32_t LICE_NextCodePoint(const unsigned char*& p);

class LICE_GlyphCache
{
public:
  virtual ~LICE_GlyphCache() = default;

  // The glyph of a character, rendered on first use; allocates only for a
  // character beyond ASCII that was not seen before.
  const LICE_Glyph* Get(uint32_t cp);
  int Width(const char* text);
  // As LICE_CachedFont::DrawText.
  void Draw(LICE_IBitmap* dest, const char* text, const LICE_Rect& rect, LICE_pixel color, int align,
            const LICE_Rect* clip);

  int sizePx = 0;  // height of the text box
  int ascent = 0;  // from the top of the box to the baseline

protected:
  virtual void Render(uint32_t cp, LICE_Glyph& glyph) = 0;

private:
  LICE_Glyph mAscii[128];
  std::unordered_map<uint32_t, LICE_Glyph> mOthers;
};
