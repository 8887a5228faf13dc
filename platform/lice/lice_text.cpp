#include "lice/lice_glyphs.h"
#include "lice/lice_text.h"

#include <algorithm>

uint32_t LICE_NextCodePoint(const unsigned char*& p)
{
  const unsigned c = *p++;
  int extra = 0;
  uint32_t cp = c;
  if (c >= 0xf0 && c < 0xf8)
  {
    extra = 3;
    cp = c & 0x07;
  }
  else if (c >= 0xe0)
  {
    extra = 2;
    cp = c & 0x0f;
  }
  else if (c >= 0xc0)
  {
    extra = 1;
    cp = c & 0x1f;
  }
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

const LICE_Glyph* LICE_GlyphCache::Get(uint32_t cp)
{
  LICE_Glyph* g = cp < 128 ? &mAscii[cp] : &mOthers[cp];
  if (!g->rendered)
  {
    g->rendered = true;
    Render(cp, *g);
  }
  return g;
}

int LICE_GlyphCache::Width(const char* text)
{
  int w = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p;) w += Get(LICE_NextCodePoint(p))->advance;
  return w;
}

void LICE_GlyphCache::Draw(LICE_IBitmap* dest, const char* text, const LICE_Rect& rect, LICE_pixel color, int align,
                           const LICE_Rect* clip)
{
  int x = rect.l;
  if (align == LICE_TEXT_ALIGN_CENTER || align == LICE_TEXT_ALIGN_RIGHT)
  {
    const int spare = (rect.r - rect.l) - Width(text);
    x += (align == LICE_TEXT_ALIGN_CENTER) ? spare / 2 : spare;
  }
  const int baseline = rect.t + ascent;

  LICE_Rect area = {0, 0, dest->getWidth(), dest->getHeight()};
  if (clip)
  {
    area.l = std::max(area.l, clip->l);
    area.t = std::max(area.t, clip->t);
    area.r = std::min(area.r, clip->r);
    area.b = std::min(area.b, clip->b);
  }
  if (area.l >= area.r || area.t >= area.b) return;

  const unsigned colorAlpha = LICE_GETA(color);
  LICE_pixel* bits = dest->getBits();
  const int span = dest->getRowSpan();
  for (const unsigned char* p = (const unsigned char*)text; *p;)
  {
    const LICE_Glyph* g = Get(LICE_NextCodePoint(p));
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
}

LICE_CachedFont::LICE_CachedFont() : mImpl(nullptr) {}

LICE_CachedFont::~LICE_CachedFont() { delete mImpl; }

bool LICE_CachedFont::IsValid() const { return mImpl != nullptr; }

int LICE_CachedFont::GetAscent() const { return mImpl ? mImpl->ascent : 0; }

bool LICE_CachedFont::MeasureText(const char* text, int* width, int* height)
{
  const int w = (mImpl && text) ? mImpl->Width(text) : 0;
  if (width) *width = w;
  if (height) *height = mImpl ? mImpl->sizePx : 0;
  return mImpl != nullptr;
}

bool LICE_CachedFont::DrawText(LICE_IBitmap* dest, const char* text, const LICE_Rect& rect, LICE_pixel color, int align,
                               const LICE_Rect* clip)
{
  if (!mImpl) return false;
  if (!text || !*text || !dest || !dest->getBits()) return true;
  mImpl->Draw(dest, text, rect, color, align, clip);
  return true;
}
