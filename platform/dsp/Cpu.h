#pragma once
// Processor features, as CPUID leaf 1 reports them.

namespace Dsp {

struct Cpu {
  bool hasMMX = false;    // EDX bit 23
  bool hasFXSR = false;   // EDX bit 24
  bool hasSSE = false;    // EDX bit 25
  bool hasSSE3 = false;   // ECX bit 0
  bool hasSSSE3 = false;  // ECX bit 9
  bool hasSSE41 = false;  // ECX bit 19
  bool hasSSE42 = false;  // ECX bit 20

  // From the registers: the highest supported leaf (EAX of leaf 0) and ECX,
  // EDX of leaf 1. All false when leaf 1 is not supported.
  static Cpu FromCpuid(unsigned maxLeaf, unsigned ecx, unsigned edx);

  // Asks this processor (x86 only; all false elsewhere).
  static Cpu Detect();
};

// The library's record. Windows builds fill it once while the module loads;
// elsewhere it stays all false, so the ramped path is never chosen there.
Cpu const& GetCpu();

}  // namespace Dsp
