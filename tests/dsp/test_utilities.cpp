// Interleaving and the processor-feature record.

#include <gtest/gtest.h>

#include <vector>

#include "dsp/Dsp.h"
#include "tests/dsp/reference.h"

namespace
{

TEST(Interleave, StereoLayoutAndRoundTrip)
{
  const size_t frames = 37;
  const std::vector<double> left = dsptest::Noise(frames, 1), right = dsptest::Noise(frames, 2);
  const double* src[] = {left.data(), right.data()};
  std::vector<double> inter(2 * frames);
  Dsp::interleave<double, double>(2, frames, inter.data(), src);
  for (size_t i = 0; i < frames; ++i)
  {
    EXPECT_EQ(inter[2 * i], left[i]);
    EXPECT_EQ(inter[2 * i + 1], right[i]);
  }
  std::vector<double> l2(frames), r2(frames);
  double* dst[] = {l2.data(), r2.data()};
  Dsp::deinterleave<double, double>(2, frames, dst, inter.data());
  EXPECT_EQ(l2, left);
  EXPECT_EQ(r2, right);
}

TEST(Interleave, OtherChannelCountsAndZeroFrames)
{
  for (int channels : {1, 3, 8})
  {
    const size_t frames = 5;
    std::vector<std::vector<double>> planar(channels);
    std::vector<const double*> src;
    for (int c = 0; c < channels; ++c)
    {
      planar[c] = dsptest::Noise(frames, 10 + c);
      src.push_back(planar[c].data());
    }
    std::vector<double> inter(channels * frames);
    Dsp::interleave<double, double>(channels, frames, inter.data(), src.data());
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) EXPECT_EQ(inter[i * channels + c], planar[c][i]);
    std::vector<std::vector<double>> back(channels, std::vector<double>(frames));
    std::vector<double*> dst;
    for (auto& v : back) dst.push_back(v.data());
    Dsp::deinterleave<double, double>(channels, frames, dst.data(), inter.data());
    EXPECT_EQ(back, planar);
  }
  double untouched = 42.0;
  const double* src[] = {&untouched, &untouched};
  double* dst[] = {&untouched, &untouched};
  Dsp::interleave<double, double>(2, 0, &untouched, src);
  Dsp::deinterleave<double, double>(2, 0, dst, &untouched);
  EXPECT_EQ(untouched, 42.0);
}

struct CpuCase
{
  unsigned maxLeaf, ecx, edx;
  Dsp::Cpu expected;
  const char* why;
};

TEST(Cpu, FlagsFromCpuidRegisters)
{
  auto cpu = [](bool mmx, bool fxsr, bool sse, bool sse3, bool ssse3, bool sse41, bool sse42) {
    Dsp::Cpu c;
    c.hasMMX = mmx;
    c.hasFXSR = fxsr;
    c.hasSSE = sse;
    c.hasSSE3 = sse3;
    c.hasSSSE3 = ssse3;
    c.hasSSE41 = sse41;
    c.hasSSE42 = sse42;
    return c;
  };
  const CpuCase cases[] = {
    {0, ~0u, ~0u, cpu(0, 0, 0, 0, 0, 0, 0), "leaf 1 not supported: nothing is read"},
    {1, 0, 0, cpu(0, 0, 0, 0, 0, 0, 0), "no bits"},
    {1, 0, 1u << 23, cpu(1, 0, 0, 0, 0, 0, 0), "EDX 23 MMX"},
    {1, 0, 1u << 24, cpu(0, 1, 0, 0, 0, 0, 0), "EDX 24 FXSR"},
    {1, 0, 1u << 25, cpu(0, 0, 1, 0, 0, 0, 0), "EDX 25 SSE"},
    {1, 1u << 0, 0, cpu(0, 0, 0, 1, 0, 0, 0), "ECX 0 SSE3"},
    {1, 1u << 9, 0, cpu(0, 0, 0, 0, 1, 0, 0), "ECX 9 SSSE3"},
    {1, 1u << 19, 0, cpu(0, 0, 0, 0, 0, 1, 0), "ECX 19 SSE4.1"},
    {1, 1u << 20, 0, cpu(0, 0, 0, 0, 0, 0, 1), "ECX 20 SSE4.2"},
    {7, ~((1u << 0) | (1u << 9) | (1u << 19) | (1u << 20)), ~((1u << 23) | (1u << 24) | (1u << 25)),
     cpu(0, 0, 0, 0, 0, 0, 0), "other bits mean nothing"},
    {0x16, 0x7ffefbff, 0x178bfbff, cpu(1, 1, 1, 1, 1, 1, 1), "a recent processor"},
  };
  for (CpuCase const& c : cases)
  {
    const Dsp::Cpu got = Dsp::Cpu::FromCpuid(c.maxLeaf, c.ecx, c.edx);
    EXPECT_EQ(got.hasMMX, c.expected.hasMMX) << c.why;
    EXPECT_EQ(got.hasFXSR, c.expected.hasFXSR) << c.why;
    EXPECT_EQ(got.hasSSE, c.expected.hasSSE) << c.why;
    EXPECT_EQ(got.hasSSE3, c.expected.hasSSE3) << c.why;
    EXPECT_EQ(got.hasSSSE3, c.expected.hasSSSE3) << c.why;
    EXPECT_EQ(got.hasSSE41, c.expected.hasSSE41) << c.why;
    EXPECT_EQ(got.hasSSE42, c.expected.hasSSE42) << c.why;
  }
}

// A unit counts only when the processor has it and the system saves its
// registers; XGETBV may only be trusted when leaf 1 says the system enabled it.
TEST(Cpu, VectorUnitsNeedProcessorAndSystem)
{
  constexpr unsigned kOsxsave = 1u << 27, kAvx = 1u << 28;
  constexpr unsigned kF = 1u << 16, kVl = 1u << 31;
  constexpr unsigned long long kSseAvx = 0x6, kZmm = 0xe0;
  struct Case
  {
    unsigned maxLeaf, ecx1, ebx7;
    unsigned long long xcr0;
    bool avx, avx512vl;
    const char* why;
  };
  const Case cases[] = {
    {0x16, kOsxsave | kAvx, kF | kVl, kSseAvx | kZmm | 1, true, true, "everything there"},
    {0x16, kOsxsave | kAvx, kF | kVl, kSseAvx | 1, true, false, "system keeps no opmask or ZMM state"},
    {0x16, kOsxsave | kAvx, kF | kVl, kSseAvx | 0x60 | 1, true, false, "opmask state missing"},
    {0x16, kOsxsave | kAvx, kF, kSseAvx | kZmm, true, false, "AVX-512F without VL"},
    {0x16, kOsxsave | kAvx, kVl, kSseAvx | kZmm, true, false, "VL without F"},
    {6, kOsxsave | kAvx, kF | kVl, kSseAvx | kZmm, true, false, "leaf 7 not supported: EBX means nothing"},
    {0x16, kAvx, kF | kVl, kSseAvx | kZmm, false, false, "system did not enable XGETBV"},
    {0x16, kOsxsave | kAvx, kF | kVl, 0x2 | kZmm, false, false, "system keeps no AVX state"},
    {0x16, kOsxsave, kF | kVl, kSseAvx | kZmm, false, false, "no AVX, so no AVX-512 either"},
    {0, ~0u, ~0u, ~0ull, false, false, "leaf 1 not supported"},
  };
  for (Case const& c : cases)
  {
    const Dsp::VectorUnits got = Dsp::VectorUnits::FromRegisters(c.maxLeaf, c.ecx1, c.ebx7, c.xcr0);
    EXPECT_EQ(got.avx, c.avx) << c.why;
    EXPECT_EQ(got.avx512vl, c.avx512vl) << c.why;
  }
}

TEST(Cpu, VectorUnitsAreDetectedOnEveryBuild)
{
  const Dsp::VectorUnits detected = Dsp::VectorUnits::Detect();
  EXPECT_EQ(Dsp::GetVectorUnits().avx, detected.avx);
  EXPECT_EQ(Dsp::GetVectorUnits().avx512vl, detected.avx512vl);
  EXPECT_TRUE(detected.avx || !detected.avx512vl);
}

TEST(Cpu, LibraryRecordIsFilledOnlyOnWindows)
{
  Dsp::Cpu const& cpu = Dsp::GetCpu();
#ifdef _WIN32
  const Dsp::Cpu now = Dsp::Cpu::Detect();
  EXPECT_EQ(cpu.hasSSE3, now.hasSSE3);
  EXPECT_EQ(cpu.hasSSE, now.hasSSE);
#else
  EXPECT_FALSE(cpu.hasMMX || cpu.hasFXSR || cpu.hasSSE || cpu.hasSSE3 || cpu.hasSSSE3 || cpu.hasSSE41 || cpu.hasSSE42);
#endif
#if defined(__x86_64__) || defined(_M_X64)
  // Every x86-64 processor has these.
  const Dsp::Cpu detected = Dsp::Cpu::Detect();
  EXPECT_TRUE(detected.hasMMX && detected.hasFXSR && detected.hasSSE);
#endif
}

}  // namespace
