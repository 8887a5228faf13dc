#pragma once
// Anti-aliased text into LICE bitmaps.
//
// The text is UTF-8. A text box is as high as the font's size and as wide as
// the sum of the glyph advances; the box hangs from the top of the target
// rectangle (its top row is the rectangle's top row, the baseline the font's
// ascent below it) and is placed left, centred or right across the
// rectangle's width. The ink is blended over the bitmap in the given colour,
// its coverage scaled by the colour's alpha, with the arithmetic of LICE_Blit.
//
// Fonts come from fontconfig and FreeType on Linux (lice_text_freetype.cpp),
// from GDI on Windows (lice_text_gdi.cpp); both share lice_text.cpp.
// Threads: a font belongs to one thread at a time (the editor's main thread).

#include "lice/lice.h"

class LICE_GlyphCache;

enum
{
  LICE_TEXT_ALIGN_LEFT = 0,
  LICE_TEXT_ALIGN_CENTER = 1,
  LICE_TEXT_ALIGN_RIGHT = 2,
};

// Style bits.
enum
{
  LICE_FONT_REGULAR = 0,
  LICE_FONT_BOLD = 1,
  LICE_FONT_ITALIC = 2,
};

class LICE_CachedFont
{
public:
  LICE_CachedFont();
  ~LICE_CachedFont();
  LICE_CachedFont(const LICE_CachedFont&) = delete;
  LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

  // Makes the font from a face name ("Arial"), a size in pixels and style
  // bits. The size is the height of the text box (ascent plus descent), as a
  // Windows font of that positive height. The system picks the nearest face
  // it has; false when no usable font results. A second call replaces the font.
  bool Create(const char* faceName, int sizePx, int style);
  // The same from a font file; false when the file cannot be used.
  bool CreateFromFile(const char* path, int sizePx);
  bool IsValid() const;

  // Draws text into dest (see the top of this file), touching only pixels in
  // dest and, when given, in *clip; the rectangle itself does not clip.
  // Returns false, drawing nothing, when the font is not valid. Glyphs are
  // rendered once and kept, so drawing texts already drawn allocates nothing.
  bool DrawText(LICE_IBitmap* dest, const char* text, const LICE_Rect& rect, LICE_pixel color, int align,
                const LICE_Rect* clip = nullptr);
  // Size of the text box of text; false (and 0 x 0) when the font is not valid.
  bool MeasureText(const char* text, int* width, int* height);

  // Pixels from the top of the text box to the baseline; 0 without a font.
  int GetAscent() const;

private:
  LICE_GlyphCache* mImpl;  // the back end's glyphs of this font
};
