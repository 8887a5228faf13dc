// Text through GDI: the font made by CreateFont, each glyph's anti-aliased
// coverage taken once from GetGlyphOutline (GGO_GRAY8_BITMAP) and blended into
// the bitmap by the arithmetic of LICE_Blit, as the FreeType version does.

#include <windows.h>
#undef DrawText  // the member below, not winuser.h's DrawTextA/W

#include "lice/lice_text.h"

#include <algorithm>
#include <cstdio>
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

} // namespace

struct LICE_CachedFont::Impl
{
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  std::wstring privateFile;  // a font file added for this font alone
  int sizePx = 0;
  int ascent = 0;
  Glyph ascii[128];
  std::unordered_map<uint32_t, Glyph> others;

  ~Impl()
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
  if (!faceName || !*faceName || sizePx <= 0) return false;
  Impl* impl = new Impl;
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
  Impl* impl = new Impl;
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
