#pragma once
// Read access to the plug-in's processing state for tests.

#include "crossover/TalvorVeskar.h"

struct TalvorVeskarProbe
{
  explicit TalvorVeskarProbe(TalvorVeskar& p) : plug(p) {}
  TalvorVeskar& plug;

  bool LowOn() const { return plug.mLowOn; }
  bool MidOn() const { return plug.mMidOn; }
  bool HighOn() const { return plug.mHighOn; }
  int LowOut() const { return plug.mLowOut; }
  int MidOut() const { return plug.mMidOut; }
  int HighOut() const { return plug.mHighOut; }
  int LowFreq() const { return plug.mLowFreq; }
  int HighFreq() const { return plug.mHighFreq; }
  int LowSlope() const { return plug.mLowSlope; }
  int HighSlope() const { return plug.mHighSlope; }
  int SampleRateInt() const { return plug.mSampleRateInt; }
  double Mix() const { return plug.mMix; }
  bool Bypass() const { return plug.mBypass; }
  ParamSmoother& Smoother(int idx) { return plug.mSmoothers[idx]; }

  bool& MutableBypass() { return plug.mBypass; }
  static void Design(Dsp::PoleFilter& filter, int order, double cutoff) { TalvorVeskar::Design(filter, order, cutoff); }

  Dsp::ButterLowPass<4, 2>& LowBandLP4() { return plug.mLowBandLP4; }
  Dsp::ButterLowPass<8, 2>& LowBandLP8() { return plug.mLowBandLP8; }
  Dsp::ButterHighPass<4, 2>& HighBandHP4() { return plug.mHighBandHP4; }
  Dsp::ButterHighPass<8, 2>& HighBandHP8() { return plug.mHighBandHP8; }
  Dsp::ButterLowPass<4, 2>& MidBandLP4() { return plug.mMidBandLP4; }
  Dsp::ButterLowPass<8, 2>& MidBandLP8() { return plug.mMidBandLP8; }
  Dsp::ButterHighPass<4, 2>& MidBandHP4() { return plug.mMidBandHP4; }
  Dsp::ButterHighPass<8, 2>& MidBandHP8() { return plug.mMidBandHP8; }
};
