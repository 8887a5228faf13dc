#include "dsp/Cpu.h"

#if defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
#include <intrin.h>
#define TV_DSP_CPUID_MSVC 1
#elif defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define TV_DSP_CPUID_GNU 1
#endif

namespace Dsp
{

namespace
{

// What both records are decoded from; all zero where nothing can be asked.
struct Registers
{
  unsigned maxLeaf = 0;  // EAX of leaf 0
  unsigned ecx1 = 0, edx1 = 0;
  unsigned ebx7 = 0;  // leaf 7, subleaf 0
  unsigned long long xcr0 = 0;
};

// The one place that asks the processor and the system.
Registers AskProcessor()
{
  Registers r;
#if defined(TV_DSP_CPUID_MSVC)
  int regs[4];
  __cpuid(regs, 0);
  r.maxLeaf = static_cast<unsigned>(regs[0]);
  if (r.maxLeaf >= 1)
  {
    __cpuid(regs, 1);
    r.ecx1 = static_cast<unsigned>(regs[2]);
    r.edx1 = static_cast<unsigned>(regs[3]);
  }
  if (r.maxLeaf >= 7)
  {
    __cpuidex(regs, 7, 0);
    r.ebx7 = static_cast<unsigned>(regs[1]);
  }
  if ((r.ecx1 >> 27) & 1u) r.xcr0 = _xgetbv(0);
#elif defined(TV_DSP_CPUID_GNU)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  r.maxLeaf = __get_cpuid_max(0, nullptr);
  if (r.maxLeaf >= 1)
  {
    __cpuid(1, eax, ebx, ecx, edx);
    r.ecx1 = ecx;
    r.edx1 = edx;
  }
  if (r.maxLeaf >= 7)
  {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    r.ebx7 = ebx;
  }
  if ((r.ecx1 >> 27) & 1u)
  {
    // Inline: the intrinsic would need this file built for XSAVE.
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    r.xcr0 = (static_cast<unsigned long long>(hi) << 32) | lo;
  }
#endif
  return r;
}

}  // namespace

Cpu Cpu::FromCpuid(unsigned maxLeaf, unsigned ecx, unsigned edx)
{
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

VectorUnits VectorUnits::FromRegisters(unsigned maxLeaf, unsigned leaf1Ecx, unsigned leaf7Ebx, unsigned long long xcr0)
{
  VectorUnits units;
  auto bit = [](unsigned reg, int n) { return ((reg >> n) & 1u) != 0; };
  if (maxLeaf < 1 || !bit(leaf1Ecx, 27)) return units;  // no XGETBV: the system saves no wide state
  constexpr unsigned long long kSseAvx = 0x6, kOpmaskZmm = 0xe0;
  units.avx = bit(leaf1Ecx, 28) && (xcr0 & kSseAvx) == kSseAvx;
  units.avx512vl =
    units.avx && maxLeaf >= 7 && bit(leaf7Ebx, 16) && bit(leaf7Ebx, 31) && (xcr0 & kOpmaskZmm) == kOpmaskZmm;
  return units;
}

Cpu Cpu::Detect()
{
  const Registers r = AskProcessor();
  return FromCpuid(r.maxLeaf, r.ecx1, r.edx1);
}

VectorUnits VectorUnits::Detect()
{
  const Registers r = AskProcessor();
  return FromRegisters(r.maxLeaf, r.ecx1, r.ebx7, r.xcr0);
}

VectorUnits const& GetVectorUnits()
{
  static const VectorUnits units = VectorUnits::Detect();
  return units;
}

namespace
{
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
