#include "dsp/Cpu.h"

#if defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
#include <intrin.h>
#define TV_DSP_CPUID_MSVC 1
#elif defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define TV_DSP_CPUID_GNU 1
#endif

namespace Dsp {

Cpu Cpu::FromCpuid(unsigned maxLeaf, unsigned ecx, unsigned edx) {
  Cpu cpu;
  if (maxLeaf < 1) return cpu;
  auto bit = [](unsigned reg, int n) { return ((reg >> n) & 1u) != 0; };
  cpu.hasMMX = bit(edx, 23);
  cpu.hasFXSR = bit(edx, 24);
  cpu.hasSSE = bit(edx, 25);
  cpu.hasSSE3 = bit(ecx, 0);
  cpu.hasSSSE3 = bit(ecx, 9);
  cpu.hasSSE41 = bit(ecx, 19);
  cpu.hasSSE42 = bit(ecx, 20);
  return cpu;
}

Cpu Cpu::Detect() {
#if defined(TV_DSP_CPUID_MSVC)
  int regs[4];
  __cpuid(regs, 0);
  const unsigned maxLeaf = static_cast<unsigned>(regs[0]);
  if (maxLeaf < 1) return Cpu();
  __cpuid(regs, 1);
  return FromCpuid(maxLeaf, static_cast<unsigned>(regs[2]), static_cast<unsigned>(regs[3]));
#elif defined(TV_DSP_CPUID_GNU)
  const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf < 1) return Cpu();
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  return FromCpuid(maxLeaf, ecx, edx);
#else
  return Cpu();
#endif
}

VectorUnits VectorUnits::FromRegisters(unsigned maxLeaf, unsigned leaf1Ecx, unsigned leaf7Ebx,
                                       unsigned long long xcr0) {
  VectorUnits units;
  auto bit = [](unsigned reg, int n) { return ((reg >> n) & 1u) != 0; };
  if (maxLeaf < 1 || !bit(leaf1Ecx, 27)) return units;  // no XGETBV: the system saves no wide state
  constexpr unsigned long long kSseAvx = 0x6, kOpmaskZmm = 0xe0;
  units.avx = bit(leaf1Ecx, 28) && (xcr0 & kSseAvx) == kSseAvx;
  units.avx512vl = units.avx && maxLeaf >= 7 && bit(leaf7Ebx, 16) && bit(leaf7Ebx, 31) &&
                   (xcr0 & kOpmaskZmm) == kOpmaskZmm;
  return units;
}

VectorUnits VectorUnits::Detect() {
#if defined(TV_DSP_CPUID_MSVC) || defined(TV_DSP_CPUID_GNU)
  unsigned maxLeaf = 0, ecx1 = 0, ebx7 = 0;
  unsigned long long xcr0 = 0;
#if defined(TV_DSP_CPUID_MSVC)
  int regs[4];
  __cpuid(regs, 0);
  maxLeaf = static_cast<unsigned>(regs[0]);
  if (maxLeaf >= 1) {
    __cpuid(regs, 1);
    ecx1 = static_cast<unsigned>(regs[2]);
  }
  if (maxLeaf >= 7) {
    __cpuidex(regs, 7, 0);
    ebx7 = static_cast<unsigned>(regs[1]);
  }
  if ((ecx1 >> 27) & 1u) xcr0 = _xgetbv(0);
#else
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf >= 1) {
    __cpuid(1, eax, ebx, ecx, edx);
    ecx1 = ecx;
  }
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    ebx7 = ebx;
  }
  if ((ecx1 >> 27) & 1u) {
    // Inline: the intrinsic would need this file built for XSAVE.
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    xcr0 = (static_cast<unsigned long long>(hi) << 32) | lo;
  }
#endif
  return FromRegisters(maxLeaf, ecx1, ebx7, xcr0);
#else
  return VectorUnits();
#endif
}

VectorUnits const& GetVectorUnits() {
  static const VectorUnits units = VectorUnits::Detect();
  return units;
}

namespace {
// Filled by static initialisation while the module loads, before any filter
// runs; only read afterwards.
#ifdef _WIN32
Cpu gCpu = Cpu::Detect();
#else
Cpu gCpu;
#endif
}  // namespace

Cpu const& GetCpu() { return gCpu; }

}  // namespace Dsp
