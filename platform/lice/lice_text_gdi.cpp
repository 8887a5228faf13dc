// Text through GDI: the font made by CreateFont, each glyph's anti-aliased
// coverage taken once from GetGlyphOutline (GGO_GRAY8_BITMAP) and blended into
// the bitmap by the arithmetic of LICE_Blit, as the FreeType version does.

#include <windows.h>
#undef DrawText  // the member below, not winuser.h's DrawTextA/W

#include "lice/lice_glyphs.h"
#include "lice/lice_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::wstring Widen(const char* utf8)
{
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

unsigned ReadBE16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
unsigned long ReadBE32(const unsigned char* p)
{
  return (static_cast<unsigned long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The family name (name id 1, Windows platform, Unicode) of the first face in
// a TrueType or OpenType file; empty when the file is no such font.
std::wstring FontFileFamily(const std::vector<unsigned char>& f)
{
  size_t base = 0;
  if (f.size() >= 16 && ReadBE32(f.data()) == 0x74746366) base = ReadBE32(f.data() + 12);  // 'ttcf'
  if (base + 12 > f.size()) return std::wstring();
  const unsigned long tag = ReadBE32(f.data() + base);
  if (tag != 0x00010000 && tag != 0x4f54544f && tag != 0x74727565) return std::wstring();  // 1.0, 'OTTO', 'true'
  const unsigned numTables = ReadBE16(f.data() + base + 4);
  for (unsigned t = 0; t < numTables; ++t)
  {
    const size_t rec = base + 12 + 16 * static_cast<size_t>(t);
    if (rec + 16 > f.size()) return std::wstring();
    if (ReadBE32(f.data() + rec) != 0x6e616d65) continue;  // 'name'
    const size_t table = ReadBE32(f.data() + rec + 8);
    if (table + 6 > f.size()) return std::wstring();
    const unsigned count = ReadBE16(f.data() + table + 2);
    const size_t strings = table + ReadBE16(f.data() + table + 4);
    for (unsigned i = 0; i < count; ++i)
    {
      const size_t n = table + 6 + 12 * static_cast<size_t>(i);
      if (n + 12 > f.size()) return std::wstring();
      if (ReadBE16(f.data() + n) != 3 || ReadBE16(f.data() + n + 6) != 1) continue;  // platform 3, family
      const unsigned encoding = ReadBE16(f.data() + n + 2);
      if (encoding != 1 && encoding != 10) continue;
      const size_t len = ReadBE16(f.data() + n + 8), off = strings + ReadBE16(f.data() + n + 10);
      if (off + len > f.size()) return std::wstring();
      std::wstring name;
      for (size_t k = 0; k + 1 < len; k += 2) name += static_cast<wchar_t>(ReadBE16(f.data() + off + k));
      return name;
    }
  }
  return std::wstring();
}

}  // namespace

namespace
{
class GdiGlyphs final : public LICE_GlyphCache
{
public:
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  std::wstring privateFile;  // a font file added for this font alone

  ~GdiGlyphs() override
  {
    if (dc && previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
    if (!privateFile.empty()) RemoveFontResourceExW(privateFile.c_str(), FR_PRIVATE, nullptr);
  }

  bool Open(const wchar_t* face, int size, int style)
  {
    if (!face || !*face || size <= 0) return false;
    LOGFONTW lf = {};
    lf.lfHeight = size;  // positive: the cell height, ascent plus descent
    lf.lfWeight = (style & LICE_FONT_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & LICE_FONT_ITALIC) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;  // grey coverage, never ClearType's coloured fringes
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    font = CreateFontIndirectW(&lf);
    dc = CreateCompatibleDC(nullptr);
    if (!font || !dc) return false;
    previous = SelectObject(dc, font);
    TEXTMETRICW tm;
    if (!previous || !GetTextMetricsW(dc, &tm)) return false;
    ascent = tm.tmAscent;
    sizePx = size;
    return true;
  }

protected:
  void Render(uint32_t cp, LICE_Glyph& g) override
  {
    // Characters beyond the first UTF-16 plane go by their glyph index.
    UINT ch = cp, format = GGO_GRAY8_BITMAP;
    if (cp > 0xffff)
    {
      wchar_t pair[2] = {static_cast<wchar_t>(0xd800 + ((cp - 0x10000) >> 10)),
                         static_cast<wchar_t>(0xdc00 + ((cp - 0x10000) & 0x3ff))};
      WORD index[2] = {0, 0};
      if (GetGlyphIndicesW(dc, pair, 2, index, 0) == GDI_ERROR) return;
      ch = index[0];
      format |= GGO_GLYPH_INDEX;
    }
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm = {};
    const DWORD size = GetGlyphOutlineW(dc, ch, format, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR)
    {
      // No outline (a space in some fonts): the advance alone.
      ABC abc;
      if (cp <= 0xffff && GetCharABCWidthsW(dc, ch, ch, &abc))
        g.advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
      return;
    }
    g.advance = gm.gmCellIncX;
    if (size == 0 || gm.gmBlackBoxX == 0 || gm.gmBlackBoxY == 0) return;
    std::vector<unsigned char> levels(size);
    if (GetGlyphOutlineW(dc, ch, format, &gm, size, levels.data(), &identity) == GDI_ERROR) return;
    g.left = gm.gmptGlyphOrigin.x;
    g.top = gm.gmptGlyphOrigin.y;
    g.width = static_cast<int>(gm.gmBlackBoxX);
    g.height = static_cast<int>(gm.gmBlackBoxY);
    // Rows are padded to whole 32-bit words; levels run 0..64.
    const size_t pitch = (static_cast<size_t>(g.width) + 3) & ~static_cast<size_t>(3);
    if (pitch * g.height > levels.size())
    {
      g.width = g.height = 0;
      return;
    }
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
      {
        const unsigned v = std::min(64u, static_cast<unsigned>(levels[y * pitch + x]));
        g.coverage[static_cast<size_t>(y) * g.width + x] = static_cast<unsigned char>((v * 255 + 32) / 64);
      }
  }
};
}  // namespace

bool LICE_CachedFont::Create(const char* faceName, int sizePx, int style)
{
  delete mImpl;
  mImpl = nullptr;
  if (!faceName || !*faceName || sizePx <= 0) return false;
  auto* impl = new GdiGlyphs;
  if (!impl->Open(Widen(faceName).c_str(), sizePx, style))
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
  if (!path || !*path || sizePx <= 0) return false;
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path, "rb"))
  {
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  const std::wstring family = FontFileFamily(bytes);
  if (family.empty()) return false;
  auto* impl = new GdiGlyphs;
  const std::wstring file = Widen(path);
  if (AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0) impl->privateFile = file;
  if (impl->privateFile.empty() || !impl->Open(family.c_str(), sizePx, LICE_FONT_REGULAR))
  {
    delete impl;
    return false;
  }
  mImpl = impl;
  return true;
}
