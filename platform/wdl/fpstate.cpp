#include "wdl/fpstate.h"

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <xmmintrin.h>

namespace
{
// x87: every exception masked, round to nearest, 64-bit precision: what the
// MinGW runtime and System V start a program with, and the precision MinGW's
// x87 exp and pow are written for (at 53 bits their long double steps round
// early, and a typed 151 Hz no longer reads back as exactly 151). Programs
// built with MSVC start at 53 bits.
constexpr unsigned short kX87Control = 0x037F;
// SSE: every exception masked, round to nearest, denormals kept (no FTZ, no
// DAZ). A host that flushes gets the same bits as one that does not; the
// filters' offsets keep their own states out of the denormals.
constexpr unsigned int kMxcsr = 0x1F80;
}  // namespace

// Out of line on purpose: at a call the x87 register stack is empty, so the
// tag word saved here is the one restored, whatever the caller computes.
WDL_FPStateGuard::WDL_FPStateGuard()
{
  __asm__ __volatile__("fnstenv %0\n\tfldcw %1" : "=m"(mX87Env) : "m"(kX87Control) : "memory");
  mMxcsr = _mm_getcsr();
  _mm_setcsr(kMxcsr);
}

WDL_FPStateGuard::~WDL_FPStateGuard()
{
  _mm_setcsr(mMxcsr);
  __asm__ __volatile__("fldenv %0" : : "m"(mX87Env) : "memory");
}

#elif defined(_M_IX86) || defined(_M_X64)
#error "no floating-point state guard for this compiler"
#else
WDL_FPStateGuard::WDL_FPStateGuard() : mX87Env(), mMxcsr(0) {}
WDL_FPStateGuard::~WDL_FPStateGuard() = default;
#endif
