#include "lice/lice_png.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// libpng reports errors by longjmp back to the setjmp in the reader or
// writer. A longjmp skips C++ destructors, so the functions that hold the
// setjmp keep only plain pointers (volatile where they change after it) and
// free them by hand on the error path.

namespace
{

struct MemorySource
{
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
  MemorySource* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "Read past end of data");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

// Our own stdio callbacks rather than png_init_io: a FILE* must not cross
// into a libpng that may use another C runtime (Windows DLLs).
void ReadFromFile(png_structp png, png_bytep out, png_size_t count)
{
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fread(out, 1, count, f) != count) png_error(png, "Read Error");
}

void WriteToFile(png_structp png, png_bytep data, png_size_t count)
{
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, count, f) != count) png_error(png, "Write Error");
}

void FlushFile(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

// Decodes with the reader already set up. On success returns bmp, or a new
// bitmap when bmp is null; on failure returns null and leaves nothing behind.
LICE_IBitmap* ReadImage(png_structp png, png_infop info, LICE_IBitmap* bmp)
{
  LICE_MemBitmap* volatile created = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png)))
  {
    std::free(rows);
    delete created;
    return nullptr;
  }

  png_set_user_limits(png, LICE_MAX_DIMENSION, LICE_MAX_DIMENSION);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);

  // Everything to 8-bit R, G, B, A bytes.
  png_set_expand(png);    // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);  // 16 bits to 8, rounded
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);  // only where there is no alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (png_size_t)w * 4) png_error(png, "Unexpected row format");

  LICE_IBitmap* target = bmp;
  if (!target)
  {
    created = new (std::nothrow) LICE_MemBitmap();
    if (!created) png_error(png, "Out of memory");
    target = created;
  }
  if (!target->resize((int)w, (int)h) || target->getWidth() != (int)w || target->getHeight() != (int)h ||
      target->getRowSpan() < (int)w)
    png_error(png, "Out of memory");

  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!rows) png_error(png, "Out of memory");
  const int span = target->getRowSpan();
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(target->getBits() + (size_t)y * span);

  png_read_image(png, rows);
  png_read_end(png, nullptr);  // a file cut off after its pixels still fails

  // The rows hold R, G, B, A bytes; turn each group into a pixel word.
  for (png_uint_32 y = 0; y < h; ++y)
  {
    LICE_pixel* p = target->getBits() + (size_t)y * span;
    for (png_uint_32 x = 0; x < w; ++x)
    {
      const unsigned char* c = reinterpret_cast<const unsigned char*>(p + x);
      p[x] = LICE_RGBA(c[0], c[1], c[2], c[3]);
    }
  }

  std::free(rows);
  return target;
}

bool WriteImage(png_structp png, png_infop info, FILE* f, LICE_IBitmap* bmp, bool wantAlpha)
{
  png_bytep volatile row = nullptr;
  if (setjmp(png_jmpbuf(png)))
  {
    std::free(row);
    return false;
  }

  const int w = bmp->getWidth(), h = bmp->getHeight(), span = bmp->getRowSpan();
  const int channels = wantAlpha ? 4 : 3;
  png_set_write_fn(png, f, WriteToFile, FlushFile);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, wantAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);

  row = static_cast<png_bytep>(std::malloc((size_t)w * channels));
  if (!row) png_error(png, "Out of memory");
  for (int y = 0; y < h; ++y)
  {
    const LICE_pixel* p = bmp->getBits() + (size_t)y * span;
    png_bytep o = row;
    for (int x = 0; x < w; ++x)
    {
      *o++ = (png_byte)LICE_GETR(p[x]);
      *o++ = (png_byte)LICE_GETG(p[x]);
      *o++ = (png_byte)LICE_GETB(p[x]);
      if (wantAlpha) *o++ = (png_byte)LICE_GETA(p[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  std::free(row);
  return true;
}

LICE_IBitmap* Decode(png_rw_ptr reader, void* source, LICE_IBitmap* bmp)
{
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  LICE_IBitmap* out = nullptr;
  if (info)
  {
    png_set_read_fn(png, source, reader);
    out = ReadImage(png, info, bmp);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return out;
}

}  // namespace

LICE_IBitmap* LICE_LoadPNG(const char* filename, LICE_IBitmap* bmp)
{
  if (!filename) return nullptr;
  FILE* f = std::fopen(filename, "rb");
  if (!f) return nullptr;
  LICE_IBitmap* out = Decode(ReadFromFile, f, bmp);
  std::fclose(f);
  return out;
}

LICE_IBitmap* LICE_LoadPNGFromMemory(const void* data, int len, LICE_IBitmap* bmp)
{
  if (!data || len <= 0) return nullptr;
  MemorySource src = {static_cast<const unsigned char*>(data), (size_t)len, 0};
  return Decode(ReadFromMemory, &src, bmp);
}

bool LICE_WritePNG(const char* filename, LICE_IBitmap* bmp, bool wantAlpha)
{
  if (!filename || !bmp || !bmp->getBits() || bmp->getWidth() <= 0 || bmp->getHeight() <= 0) return false;
  FILE* f = std::fopen(filename, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && WriteImage(png, info, f, bmp, wantAlpha);
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(filename);
  return ok;
}
