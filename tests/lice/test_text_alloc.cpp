// Drawing the same short texts again, as the editor does 30 times a second,
// must not allocate. Its own executable: it replaces the global operator new
// and, outside AddressSanitizer (which owns malloc itself), malloc and friends,
// so that allocations inside FreeType and fontconfig count too.

#include "lice/lice_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement pair below is malloc/free underneath; GCC's check for
// mismatched new/delete cannot see that they belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n)
{
  if (gCounting) ++gAllocations;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size)
{
  if (gCounting) ++gAllocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n)
{
  if (gCounting) ++gAllocations;
  return __libc_realloc(p, n);
}
void free(void* p)
{
  __libc_free(p);
}
}
#endif

void* operator new(std::size_t n)
{
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
  return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  if (gCounting) ++gAllocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept
{
  return operator new(n, tag);
}
void operator delete[](void* p) noexcept
{
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  operator delete(p);
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}

namespace
{

TEST(LiceTextAllocation, RedrawingKnownTextsAllocatesNothing)
{
  LICE_CachedFont font;
  ASSERT_TRUE(font.Create("Arial", 12, LICE_FONT_REGULAR));
  LICE_MemBitmap canvas(560, 285);
  const char* texts[] = {"0.0 dB", "-12.5 dB", "250 Hz", "2500 Hz", "v1.0.1", "\xc3\xa9t\xc3\xa9"};
  const LICE_Rect rect = {47, 103, 115, 123};
  const LICE_Rect clip = {0, 0, 560, 285};
  for (const char* t : texts)
    ASSERT_TRUE(font.DrawText(&canvas, t, rect, LICE_RGBA(170, 170, 170, 255), 1, &clip));

  gAllocations = 0;
  gCounting = true;
  for (int frame = 0; frame < 30; ++frame)
  {
    for (const char* t : texts)
    {
      font.DrawText(&canvas, t, rect, LICE_RGBA(170, 170, 170, 255), 1, &clip);
      int w, h;
      font.MeasureText(t, &w, &h);
    }
  }
  gCounting = false;
  EXPECT_EQ(0, gAllocations.load());
}

} // namespace
