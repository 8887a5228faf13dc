// The counting replacements of AllocationCount.h.

#include "AllocationCount.h"

#include <cstdlib>
#include <new>

// The replacement pair below is malloc/free underneath; GCC's check for
// mismatched new/delete cannot see that they belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
extern "C"
{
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
  void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t n)
{
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  if (gCounting) ++gAllocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
