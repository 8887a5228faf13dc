#pragma once
// Processor features, as CPUID leaf 1 reports them.

namespace Dsp
{

// The library reads hasSSE3 alone (it picks the ramped path on Windows); the
// other six belong to the record as the library publishes it, decoded alike.
struct Cpu
{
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

// Vector units the fused split may use: present in the processor and with
// their registers saved by the system on a context switch (XCR0). Every
// build detects these; they choose kernel forms only, never a path.
struct VectorUnits
{
  bool avx = false;       // CPUID.1:ECX 28, XCR0 keeps SSE and AVX state
  bool avx512vl = false;  // also CPUID.7.0:EBX 16 (F) and 31 (VL), XCR0 keeps opmask and ZMM state

  // From the registers: the highest supported leaf, ECX of leaf 1, EBX of
  // leaf 7 subleaf 0 and XCR0. XCR0 is only looked at when ECX says the
  // system enabled XGETBV (bit 27).
  static VectorUnits FromRegisters(unsigned maxLeaf, unsigned leaf1Ecx, unsigned leaf7Ebx, unsigned long long xcr0);

  // Asks this processor and system (x86 only; all false elsewhere).
  static VectorUnits Detect();
};

// Detected on first use; any thread.
VectorUnits const& GetVectorUnits();

}  // namespace Dsp
