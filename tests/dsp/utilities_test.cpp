// Interleaving and the processor-feature record.

#include <gtest/gtest.h>

#include <vector>

#include "dsp/Dsp.h"
#include "tests/dsp/reference.h"

namespace {

TEST(Interleave, StereoLayoutAndRoundTrip) {
  const size_t frames = 37;
  const std::vector<double> left = dsptest::Noise(frames, 1), right = dsptest::Noise(frames, 2);
  const double* src[] = {left.data(), right.data()};
  std::vector<double> inter(2 * frames);
  Dsp::interleave<double, double>(2, frames, inter.data(), src);
  for (size_t i = 0; i < frames; ++i) {
    EXPECT_EQ(inter[2 * i], left[i]);
    EXPECT_EQ(inter[2 * i + 1], right[i]);
  }
  std::vector<double> l2(frames), r2(frames);
  double* dst[] = {l2.data(), r2.data()};
  Dsp::deinterleave<double, double>(2, frames, dst, inter.data());
  EXPECT_EQ(l2, left);
  EXPECT_EQ(r2, right);
}

TEST(Interleave, OtherChannelCountsAndZeroFrames) {
  for (int channels : {1, 3, 8}) {
    const size_t frames = 5;
    std::vector<std::vector<double>> planar(channels);
    std::vector<const double*> src;
    for (int c = 0; c < channels; ++c) {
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

struct CpuCase {
  unsigned maxLeaf, ecx, edx;
  Dsp::Cpu expected;
  const char* why;
};

TEST(Cpu, FlagsFromCpuidRegisters) {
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
      {7, ~((1u << 0) | (1u << 9) | (1u << 19) | (1u << 20)),
       ~((1u << 23) | (1u << 24) | (1u << 25)), cpu(0, 0, 0, 0, 0, 0, 0), "other bits mean nothing"},
      {0x16, 0x7ffefbff, 0x178bfbff, cpu(1, 1, 1, 1, 1, 1, 1), "a recent processor"},
  };
  for (CpuCase const& c : cases) {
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

TEST(Cpu, LibraryRecordIsFilledOnlyOnWindows) {
  Dsp::Cpu const& cpu = Dsp::GetCpu();
#ifdef _WIN32
  const Dsp::Cpu now = Dsp::Cpu::Detect();
  EXPECT_EQ(cpu.hasSSE3, now.hasSSE3);
  EXPECT_EQ(cpu.hasSSE, now.hasSSE);
#else
  EXPECT_FALSE(cpu.hasMMX || cpu.hasFXSR || cpu.hasSSE || cpu.hasSSE3 || cpu.hasSSSE3 ||
               cpu.hasSSE41 || cpu.hasSSE42);
#endif
#if defined(__x86_64__) || defined(_M_X64)
  // Every x86-64 processor has these.
  const Dsp::Cpu detected = Dsp::Cpu::Detect();
  EXPECT_TRUE(detected.hasMMX && detected.hasFXSR && detected.hasSSE);
#endif
}

}  // namespace
