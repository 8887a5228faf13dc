#pragma once
// The audio routine written out step by step, eight interleaved buffers and
// all, exactly as its description reads. The plug-in's own routine fuses these
// steps; every output sample must still be bit-identical to this one.

#include "Probe.h"

#include <cmath>
#include <vector>

inline void ReferenceRoutine(TalvorVeskarProbe& p, double** inputs, double** outputs, int n)
{
  const size_t len = 2 * static_cast<size_t>(n > 0 ? n : 0);
  std::vector<double> mainBuf(len), dry(len), out1(len), out2(len), out3(len), low(len), mid(len), high(len);

  if (n > 0)
  {
    const double c = std::exp(-1.0 / (static_cast<double>(p.SampleRateInt() / n) * 0.005));
    for (int i = 0; i < kNumParams; ++i) p.Smoother(i).mCoeff = c;
  }
  for (size_t i = 0; i < len / 2; ++i)
  {
    mainBuf[2 * i] = inputs[0][i];
    mainBuf[2 * i + 1] = inputs[1][i];
  }
  low = mid = high = dry = mainBuf;
  for (std::vector<double>* b : {&mainBuf, &out1, &out2, &out3}) b->assign(len, 0.0);

  auto step = [](ParamSmoother& s) {
    if (s.mCurrent == s.mTarget) return false;
    s.mCurrent = (1.0 - s.mCoeff) * s.mTarget + s.mCurrent * s.mCoeff;
    return true;
  };
  // Each glide steps, and all eight filters are designed at the glides'
  // values, every block. A change designs at its target and the next glide,
  // before any audio, at its value, so this is what the filters hold when
  // every design is made: the reference leaves none out, whatever the
  // plug-in's own changes skipped.
  step(p.Smoother(kLowFreq));
  step(p.Smoother(kHighFreq));
  const double lowX = p.Smoother(kLowFreq).mCurrent;
  p.Design(p.LowBandLP4(), 4, lowX);
  p.Design(p.MidBandHP4(), 4, lowX);
  p.Design(p.LowBandLP8(), 8, lowX);
  p.Design(p.MidBandHP8(), 8, lowX);
  const double highX = p.Smoother(kHighFreq).mCurrent;
  p.Design(p.HighBandHP4(), 4, highX);
  p.Design(p.MidBandLP4(), 4, highX);
  p.Design(p.HighBandHP8(), 8, highX);
  p.Design(p.MidBandLP8(), 8, highX);
  const size_t frames = len / 2;
  if (p.LowSlope() == 0)
  {
    p.LowBandLP4().ProcessII(frames, low.data(), 0);
    p.MidBandHP4().ProcessII(frames, mid.data(), 0);
  }
  else
  {
    p.LowBandLP8().ProcessII(frames, low.data(), 0);
    p.MidBandHP8().ProcessII(frames, mid.data(), 0);
  }
  if (p.HighSlope() == 0)
  {
    p.HighBandHP4().ProcessII(frames, high.data(), 0);
    p.MidBandLP4().ProcessII(frames, mid.data(), 0);
  }
  else
  {
    p.HighBandHP8().ProcessII(frames, high.data(), 0);
    p.MidBandLP8().ProcessII(frames, mid.data(), 0);
  }

  std::vector<double>* bands[3] = {&low, &mid, &high};
  const bool on[3] = {p.LowOn(), p.MidOn(), p.HighOn()};
  const int routes[3] = {p.LowOut(), p.MidOut(), p.HighOut()};
  for (int b = 0; b < 3; ++b)
  {
    if (on[b])
    {
      step(p.Smoother(kGainLow + b));
      for (double& s : *bands[b]) s *= p.Smoother(kGainLow + b).mCurrent;
    }
    else
      bands[b]->assign(len, 0.0);
  }
  std::vector<double>* outs[4] = {&mainBuf, &out1, &out2, &out3};
  for (int b = 0; b < 3; ++b)
  {
    std::vector<double>& dest = routes[b] >= 1 && routes[b] <= 3 ? *outs[routes[b]] : mainBuf;
    for (size_t i = 0; i < len; ++i) dest[i] += (*bands[b])[i];
  }
  if (p.Bypass())
    for (std::vector<double>* o : outs) *o = dry;
  const double m = p.Mix();
  for (double& s : dry) s *= 1.0 - m;
  for (std::vector<double>* o : {&out1, &out2, &out3, &mainBuf})
    for (double& s : *o) s *= m;
  for (size_t i = 0; i < len; ++i) mainBuf[i] += dry[i];
  for (int k = 0; k < 4; ++k)
    for (size_t i = 0; i < frames; ++i)
    {
      outputs[2 * k][i] = (*outs[k])[2 * i];
      outputs[2 * k + 1][i] = (*outs[k])[2 * i + 1];
    }
}
