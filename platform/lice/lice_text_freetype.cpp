// Text through fontconfig (finding a file for a face name) and FreeType
// (hinted, anti-aliased glyph coverage).

#include "lice/lice_glyphs.h"
#include "lice/lice_text.h"

#include <dlfcn.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class FreeTypeGlyphs final : public LICE_GlyphCache
{
public:
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool embolden = false;

  ~FreeTypeGlyphs() override
  {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  bool Open(const char* path, int index, int size, bool synthBold, bool synthItalic)
  {
    if (!path || !*path || size <= 0) return false;
    if (FT_Init_FreeType(&library) != 0)
    {
      library = nullptr;
      return false;
    }
    if (FT_New_Face(library, path, index, &face) != 0)
    {
      face = nullptr;
      return false;
    }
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
      FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
      FT_Set_Transform(face, &shear, nullptr);
    }
    return true;
  }

protected:
  void Render(uint32_t cp, LICE_Glyph& g) override
  {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, sizePx * 3, 0);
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
};
}  // namespace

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
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = (const char*)file;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FcPatternDestroy(match);

  // Faces without a bold or italic cut get one made from the regular.
  auto* impl = new FreeTypeGlyphs;
  if (!impl->Open(path.c_str(), index, sizePx, bold && weight < FC_WEIGHT_DEMIBOLD, italic && slant == FC_SLANT_ROMAN))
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
  auto* impl = new FreeTypeGlyphs;
  if (!impl->Open(path, 0, sizePx, false, false))
  {
    delete impl;
    return false;
  }
  mImpl = impl;
  return true;
}
