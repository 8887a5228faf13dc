// Text through fontconfig (finding a file for a face name) and FreeType
// (hinted, anti-aliased glyph coverage).

#include "lice/lice_text.h"

#include <dlfcn.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

struct Glyph
{
  bool rendered = false;
  int left = 0;    // from the pen to the first coverage column
  int top = 0;     // from the baseline up to the first coverage row
  int width = 0;
  int height = 0;
  int advance = 0; // whole pixels
  std::vector<unsigned char> coverage; // width x height, 0..255
};

// Next code point of UTF-8 text; a byte that starts no valid sequence is taken
// as the Latin-1 character of that value.
uint32_t NextCodePoint(const unsigned char*& p)
{
  const unsigned c = *p++;
  int extra = 0;
  uint32_t cp = c;
  if (c >= 0xf0 && c < 0xf8) { extra = 3; cp = c & 0x07; }
  else if (c >= 0xe0) { extra = 2; cp = c & 0x0f; }
  else if (c >= 0xc0) { extra = 1; cp = c & 0x1f; }
  if (c < 0xc0 || c >= 0xf8) return c;
  const unsigned char* q = p;
  for (int i = 0; i < extra; ++i, ++q)
  {
    if ((*q & 0xc0) != 0x80) return c;
    cp = (cp << 6) | (*q & 0x3f);
  }
  p = q;
  return cp;
}

} // namespace

struct LICE_CachedFont::Impl
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int sizePx = 0;
  int ascent = 0;
  bool embolden = false;
  Glyph ascii[128];
  std::unordered_map<uint32_t, Glyph> others;

  ~Impl()
  {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  bool Open(const char* path, int index, int size, bool synthBold, bool synthItalic)
  {
    if (!path || !*path || size <= 0) return false;
    if (FT_Init_FreeType(&library) != 0) { library = nullptr; return false; }
    if (FT_New_Face(library, path, index, &face) != 0) { face = nullptr; return false; }
    if (!FT_IS_SCALABLE(face)) return false;
    // Scale so that ascender + |descender| is the requested size.
    FT_Size_RequestRec req = {};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    req.height = (FT_Long)size << 6;
    if (FT_Request_Size(face, &req) != 0) return false;
    const long asc26 = FT_MulFix(face->ascender, face->size->metrics.y_scale);
    ascent = (int)((asc26 + 32) >> 6);
    sizePx = size;
    embolden = synthBold;
    if (synthItalic)
    {
      FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000}; // about 12 degrees
      FT_Set_Transform(face, &shear, nullptr);
    }
    return true;
  }

  Glyph* Get(uint32_t cp)
  {
    Glyph* g;
    if (cp < 128) g = &ascii[cp];
    else g = &others[cp]; // allocates only for a character not seen before
    if (!g->rendered) Render(cp, *g);
    return g;
  }

  void Render(uint32_t cp, Glyph& g)
  {
    g.rendered = true;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_EmboldenXY(&slot->outline, sizePx * 3, 0);
    const long advance26 = slot->advance.x + (embolden ? sizePx * 3 : 0);
    g.advance = (int)((advance26 + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = (int)bm.width;
    g.height = (int)bm.rows;
    g.coverage.resize((size_t)g.width * g.height);
    for (int y = 0; y < g.height; ++y)
    {
      const unsigned char* row = bm.buffer + (long)y * bm.pitch;
      std::copy(row, row + g.width, g.coverage.begin() + (size_t)y * g.width);
    }
  }

  int Width(const char* text)
  {
    int w = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p;) w += Get(NextCodePoint(p))->advance;
    return w;
  }
};

LICE_CachedFont::LICE_CachedFont() : mImpl(nullptr) {}

LICE_CachedFont::~LICE_CachedFont()
{
  delete mImpl;
}

bool LICE_CachedFont::Create(const char* faceName, int sizePx, int style)
{
  delete mImpl;
  mImpl = nullptr;
  if (!faceName || !*faceName || sizePx <= 0 || !FcInit()) return false;
  // fontconfig keeps its configuration for the process; unloading the library
  // with this module would orphan it. Keep fontconfig loaded once we used it.
  static const bool pinned = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
  (void)pinned;

  const bool bold = (style & LICE_FONT_BOLD) != 0, italic = (style & LICE_FONT_ITALIC) != 0;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)faceName);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;

  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  std::string path;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    path = (const char*)file;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FcPatternDestroy(match);

  // Faces without a bold or italic cut get one made from the regular.
  Impl* impl = new Impl;
  if (!impl->Open(path.c_str(), index, sizePx, bold && weight < FC_WEIGHT_DEMIBOLD,
                  italic && slant == FC_SLANT_ROMAN))
  {
    delete impl;
    return false;
  }
  mImpl = impl;
  return true;
}

bool LICE_CachedFont::CreateFromFile(const char* path, int sizePx)
{
  delete mImpl;
  mImpl = nullptr;
  Impl* impl = new Impl;
  if (!impl->Open(path, 0, sizePx, false, false))
  {
    delete impl;
    return false;
  }
  mImpl = impl;
  return true;
}

bool LICE_CachedFont::IsValid() const
{
  return mImpl != nullptr;
}

int LICE_CachedFont::GetAscent() const
{
  return mImpl ? mImpl->ascent : 0;
}

bool LICE_CachedFont::MeasureText(const char* text, int* width, int* height)
{
  const int w = (mImpl && text) ? mImpl->Width(text) : 0;
  if (width) *width = w;
  if (height) *height = mImpl ? mImpl->sizePx : 0;
  return mImpl != nullptr;
}

bool LICE_CachedFont::DrawText(LICE_IBitmap* dest, const char* text, const LICE_Rect& rect,
                               LICE_pixel color, int align, const LICE_Rect* clip)
{
  if (!mImpl) return false;
  if (!text || !*text || !dest || !dest->getBits()) return true;

  int x = rect.l;
  if (align == LICE_TEXT_ALIGN_CENTER || align == LICE_TEXT_ALIGN_RIGHT)
  {
    const int spare = (rect.r - rect.l) - mImpl->Width(text);
    x += (align == LICE_TEXT_ALIGN_CENTER) ? spare / 2 : spare;
  }
  const int baseline = rect.t + mImpl->ascent;

  LICE_Rect area = {0, 0, dest->getWidth(), dest->getHeight()};
  if (clip)
  {
    area.l = std::max(area.l, clip->l);
    area.t = std::max(area.t, clip->t);
    area.r = std::min(area.r, clip->r);
    area.b = std::min(area.b, clip->b);
  }
  if (area.l >= area.r || area.t >= area.b) return true;

  const unsigned colorAlpha = LICE_GETA(color);
  LICE_pixel* bits = dest->getBits();
  const int span = dest->getRowSpan();
  for (const unsigned char* p = (const unsigned char*)text; *p;)
  {
    const Glyph* g = mImpl->Get(NextCodePoint(p));
    const int gx = x + g->left, gy = baseline - g->top;
    const int x0 = std::max(gx, area.l), x1 = std::min(gx + g->width, area.r);
    const int y0 = std::max(gy, area.t), y1 = std::min(gy + g->height, area.b);
    for (int yy = y0; yy < y1; ++yy)
    {
      const unsigned char* cov = g->coverage.data() + (size_t)(yy - gy) * g->width;
      LICE_pixel* d = bits + (size_t)yy * span;
      for (int xx = x0; xx < x1; ++xx)
      {
        const unsigned a = (cov[xx - gx] * colorAlpha + 127) / 255;
        if (a) d[xx] = LICE_BlendPixel(color, d[xx], a);
      }
    }
    x += g->advance;
  }
  return true;
}
