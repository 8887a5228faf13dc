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
