// PNG decoding of every colour type and depth (images made here with libpng's
// writer), the writer's round trip, and hostile input.

#include "lice/lice_png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

std::string TempPath(const char* name) { return std::string(TV_TEST_OUT_DIR) + "/" + name; }

void AppendToBytes(png_structp png, png_bytep data, png_size_t n)
{
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// What goes into a test image: samples[c] of pixel (x, y) is sample(x, y, c),
// in the range of the bit depth.
struct ImageSpec
{
  const char* why;
  int colorType;
  int depth;
  bool interlaced;
  bool withTrns;
};

int Channels(int colorType)
{
  switch (colorType)
  {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette index
  }
}

const int kW = 13, kH = 7;  // odd sizes: partial bytes at low depths, uneven Adam7 passes

unsigned Sample(int x, int y, int c, int depth)
{
  const unsigned max = (1u << depth) - 1;
  unsigned v = (unsigned)(x * 7919 + y * 104729 + c * 15485863) * 2654435761u;
  v ^= v >> 13;
  // Put both ends of the range in for sure.
  if (x == 0) return c == 1 ? max : 0;
  if (x == 1) return c == 1 ? 0 : max;
  return v & max;
}

const int kPaletteSize = 16;
png_color PaletteEntry(int i) { return {(png_byte)(i * 16), (png_byte)(255 - i * 9), (png_byte)(i * i)}; }
png_byte PaletteAlpha(int i) { return (png_byte)(i * 17); }
// The tRNS key for grey and RGB images: the sample values of pixel (0, 0).
unsigned KeySample(int c, int depth) { return Sample(0, 0, c, depth); }

Bytes Encode(const ImageSpec& s)
{
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int channels = Channels(s.colorType);
  const size_t rowBytes = ((size_t)kW * channels * s.depth + 7) / 8;
  std::vector<Bytes> rows(kH, Bytes(rowBytes, 0));
  for (int y = 0; y < kH; ++y)
  {
    for (int x = 0; x < kW; ++x)
    {
      for (int c = 0; c < channels; ++c)
      {
        unsigned v = Sample(x, y, c, s.depth);
        if (s.colorType == PNG_COLOR_TYPE_PALETTE) v %= std::min(kPaletteSize, 1 << s.depth);
        const size_t bit = ((size_t)x * channels + c) * s.depth;
        if (s.depth == 16)
        {
          rows[y][bit / 8] = (unsigned char)(v >> 8);
          rows[y][bit / 8 + 1] = (unsigned char)v;
        }
        else
        {
          rows[y][bit / 8] |= (unsigned char)(v << (8 - s.depth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> rowPointers;
  for (Bytes& r : rows) rowPointers.push_back(r.data());

  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test image";
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, kW, kH, s.depth, s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPaletteSize];
  png_byte alphas[kPaletteSize];
  png_color_16 key = {};
  if (s.colorType == PNG_COLOR_TYPE_PALETTE)
  {
    const int entries = std::min(kPaletteSize, 1 << s.depth);
    for (int i = 0; i < entries; ++i)
    {
      palette[i] = PaletteEntry(i);
      alphas[i] = PaletteAlpha(i);
    }
    png_set_PLTE(png, info, palette, entries);
    if (s.withTrns) png_set_tRNS(png, info, alphas, entries, nullptr);
  }
  else if (s.withTrns)
  {
    key.gray = (png_uint_16)KeySample(0, s.depth);
    key.red = (png_uint_16)KeySample(0, s.depth);
    key.green = (png_uint_16)KeySample(1, s.depth);
    key.blue = (png_uint_16)KeySample(2, s.depth);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The pixel a correct decoder gives for (x, y), from the samples by the rules
// of the PNG format: depths below 8 scale by 255 / (2^d - 1), 16 bits by
// 255 / 65535 rounded, a matching tRNS key gives alpha 0.
LICE_pixel Expected(const ImageSpec& s, int x, int y)
{
  const unsigned max = (1u << s.depth) - 1;
  auto to8 = [&](unsigned v) -> unsigned {
    if (s.depth == 16) return (unsigned)((v * 255.0) / 65535.0 + 0.5);
    return v * 255 / max;
  };
  auto sample = [&](int c) { return Sample(x, y, c, s.depth); };
  switch (s.colorType)
  {
    case PNG_COLOR_TYPE_PALETTE:
    {
      const int i = (int)(sample(0) % std::min<unsigned>(kPaletteSize, 1u << s.depth));
      const png_color e = PaletteEntry(i);
      return LICE_RGBA(e.red, e.green, e.blue, s.withTrns ? PaletteAlpha(i) : 255);
    }
    case PNG_COLOR_TYPE_GRAY:
    {
      const unsigned g = to8(sample(0));
      const bool keyed = s.withTrns && sample(0) == KeySample(0, s.depth);
      return LICE_RGBA(g, g, g, keyed ? 0 : 255);
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    {
      const unsigned g = to8(sample(0));
      return LICE_RGBA(g, g, g, to8(sample(1)));
    }
    case PNG_COLOR_TYPE_RGB:
    {
      const bool keyed = s.withTrns && sample(0) == KeySample(0, s.depth) && sample(1) == KeySample(1, s.depth) &&
                         sample(2) == KeySample(2, s.depth);
      return LICE_RGBA(to8(sample(0)), to8(sample(1)), to8(sample(2)), keyed ? 0 : 255);
    }
    default: return LICE_RGBA(to8(sample(0)), to8(sample(1)), to8(sample(2)), to8(sample(3)));
  }
}

const ImageSpec kImages[] = {
  {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
  {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false, false},
  {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4, false, false},
  {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, false},
  {"grey 8 bits with a transparent key", PNG_COLOR_TYPE_GRAY, 8, false, true},
  {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, false},
  {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
  {"grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
  {"RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false},
  {"RGB 8 bits with a transparent key", PNG_COLOR_TYPE_RGB, 8, false, true},
  {"RGB 16 bits", PNG_COLOR_TYPE_RGB, 16, false, false},
  {"RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
  {"RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
  {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false, false},
  {"palette 2 bits with alpha", PNG_COLOR_TYPE_PALETTE, 2, false, true},
  {"palette 4 bits with alpha", PNG_COLOR_TYPE_PALETTE, 4, false, true},
  {"palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8, false, false},
  {"interlaced RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
  {"interlaced palette 4 bits with alpha", PNG_COLOR_TYPE_PALETTE, 4, true, true},
  {"interlaced grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, true, false},
};

void ExpectImage(const ImageSpec& s, LICE_IBitmap* bmp)
{
  ASSERT_NE(nullptr, bmp);
  ASSERT_EQ(kW, bmp->getWidth());
  ASSERT_EQ(kH, bmp->getHeight());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(Expected(s, x, y), LICE_GetPixel(bmp, x, y)) << "pixel " << x << "," << y;
}

TEST(LicePng, DecodesEveryColourTypeAndDepthToRgba)
{
  for (const ImageSpec& s : kImages)
  {
    SCOPED_TRACE(s.why);
    const Bytes png = Encode(s);
    ASSERT_FALSE(png.empty());
    std::unique_ptr<LICE_IBitmap> fromMemory(LICE_LoadPNGFromMemory(png.data(), (int)png.size()));
    ExpectImage(s, fromMemory.get());

    const std::string path = TempPath("decode_case.png");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(png.size(), std::fwrite(png.data(), 1, png.size(), f));
    std::fclose(f);
    std::unique_ptr<LICE_IBitmap> fromFile(LICE_LoadPNG(path.c_str()));
    ExpectImage(s, fromFile.get());
  }
}

TEST(LicePng, DecodesIntoAGivenBitmap)
{
  const Bytes png = Encode(kImages[11]);
  LICE_MemBitmap bmp(300, 2);
  EXPECT_EQ(&bmp, LICE_LoadPNGFromMemory(png.data(), (int)png.size(), &bmp));
  ExpectImage(kImages[11], &bmp);
}

TEST(LicePng, WriteThenLoadGivesTheSamePixels)
{
  LICE_MemBitmap src(37, 19);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 37; ++x)
      LICE_PutPixel(&src, x, y, LICE_RGBA(x * 7, y * 13, (x * y) & 0xff, (x * 31 + y * 3) & 0xff));

  struct Case
  {
    bool wantAlpha;
    int colorType;  // byte 25 of the file
  } cases[] = {{true, 6}, {false, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.wantAlpha ? "RGBA" : "RGB");
    const std::string path = TempPath("roundtrip.png");
    ASSERT_TRUE(LICE_WritePNG(path.c_str(), &src, c.wantAlpha));
    std::unique_ptr<LICE_IBitmap> back(LICE_LoadPNG(path.c_str()));
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(37, back->getWidth());
    ASSERT_EQ(19, back->getHeight());
    for (int y = 0; y < 19; ++y)
    {
      for (int x = 0; x < 37; ++x)
      {
        const LICE_pixel s = LICE_GetPixel(&src, x, y);
        const LICE_pixel want = c.wantAlpha ? s : (s | 0xff000000u);
        ASSERT_EQ(want, LICE_GetPixel(back.get(), x, y)) << x << "," << y;
      }
    }
    unsigned char head[26] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(sizeof head, std::fread(head, 1, sizeof head, f));
    std::fclose(f);
    EXPECT_EQ(8, head[24]);            // bit depth
    EXPECT_EQ(c.colorType, head[25]);  // colour type
  }
}

TEST(LicePng, WriteFailsCleanly)
{
  LICE_MemBitmap empty, one(1, 1);
  EXPECT_FALSE(LICE_WritePNG(TempPath("empty.png").c_str(), &empty, true));
  EXPECT_FALSE(LICE_WritePNG("/nonexistent-dir/x.png", &one, true));
  EXPECT_FALSE(LICE_WritePNG(nullptr, &one, true));
}

// A PNG whose IHDR claims w x h, with a correct CRC, and nothing after it.
Bytes HeaderOnly(uint32_t w, uint32_t h)
{
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back((unsigned char)(v >> shift));
  b.insert(b.end(), {8, 6, 0, 0, 0});
  const uLong crc = crc32(0, b.data() + 12, 17);
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back((unsigned char)(crc >> shift));
  return b;
}

// Runs a decode whose failure text is expected, keeping it out of the log but
// checking that libpng's handlers produced it.
LICE_IBitmap* DecodeQuietly(const Bytes& data, size_t len, std::string* err)
{
  testing::internal::CaptureStderr();
  LICE_IBitmap* bmp = LICE_LoadPNGFromMemory(data.data(), (int)len);
  *err = testing::internal::GetCapturedStderr();
  return bmp;
}

TEST(LicePngHostile, EveryTruncationFailsAndSaysWhy)
{
  const Bytes png = Encode(kImages[18]);  // interlaced palette: several chunks
  ASSERT_GT(png.size(), 60u);
  EXPECT_EQ(nullptr, LICE_LoadPNGFromMemory(png.data(), 0));
  EXPECT_EQ(nullptr, LICE_LoadPNGFromMemory(nullptr, 100));
  EXPECT_EQ(nullptr, LICE_LoadPNGFromMemory(png.data(), -1));
  for (size_t len = 1; len < png.size(); ++len)
  {
    // A copy of exactly len bytes, so that ASan sees any read past the end.
    const Bytes cut(png.begin(), png.begin() + len);
    std::string err;
    std::unique_ptr<LICE_IBitmap> bmp(DecodeQuietly(cut, len, &err));
    EXPECT_EQ(nullptr, bmp) << "prefix of " << len << " bytes";
    EXPECT_NE(std::string::npos, err.find("libpng error")) << len << ": " << err;
  }
  std::unique_ptr<LICE_IBitmap> whole(LICE_LoadPNGFromMemory(png.data(), (int)png.size()));
  EXPECT_NE(nullptr, whole);
}

TEST(LicePngHostile, GarbageAndDamageGiveNull)
{
  std::mt19937 rng(20240229);
  const Bytes good = Encode(kImages[11]);
  const Bytes signatureAndHeader(good.begin(), good.begin() + 33);
  for (int trial = 0; trial < 200; ++trial)
  {
    const size_t len = 1 + rng() % 400;
    Bytes junk(len);
    for (unsigned char& c : junk) c = (unsigned char)rng();
    // Half the trials start like a real PNG so that the chunk reader runs.
    if (trial % 2) junk.insert(junk.begin(), signatureAndHeader.begin(), signatureAndHeader.end());
    std::string err;
    std::unique_ptr<LICE_IBitmap> bmp(DecodeQuietly(junk, junk.size(), &err));
    EXPECT_EQ(nullptr, bmp) << "trial " << trial;
  }
  // Single flipped bits anywhere after the signature: the CRCs catch them.
  for (size_t at = 8; at < good.size(); at += 3)
  {
    Bytes damaged = good;
    damaged[at] ^= 0x10;
    std::string err;
    std::unique_ptr<LICE_IBitmap> bmp(DecodeQuietly(damaged, damaged.size(), &err));
    EXPECT_EQ(nullptr, bmp) << "flipped byte " << at;
  }
}

TEST(LicePngHostile, RefusesHugeImagesBeforeAllocating)
{
  // 2^31-1 wide, and beyond our limit but within the format's.
  for (uint32_t side : {0x7fffffffu, (uint32_t)LICE_MAX_DIMENSION + 1})
  {
    const Bytes header = HeaderOnly(side, side);
    std::string err;
    std::unique_ptr<LICE_IBitmap> bmp(DecodeQuietly(header, header.size(), &err));
    EXPECT_EQ(nullptr, bmp) << side;
  }
  // A missing file is a plain failure.
  EXPECT_EQ(nullptr, LICE_LoadPNG("/nonexistent-dir/none.png"));
  EXPECT_EQ(nullptr, LICE_LoadPNG(nullptr));
}

}  // namespace
