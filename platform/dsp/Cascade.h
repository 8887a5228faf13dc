#pragma once
// Cascades of second-order sections and their two processing paths.
//
// Section arithmetic (a1, a2 are stored with the sign with which they are added):
//   w = x + a1*w1 + a2*w2,  y = b0*w + b1*w1 + b2*w2
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2)
//
// Plain path: Direct Form II with the designed coefficients, frame by frame,
// channel by channel, section by section.
// Ramped path (two channels only): section by section over the whole block,
// the running coefficients moving linearly to the design so that the last
// frame of the block uses it; 1e-18 is added to every section input.
// Both paths add 1e-25 to every w so that silence settles on a small offset
// instead of decaying into subnormals.
//
// Nothing here allocates or locks; a filter must not be designed and run at
// the same time (the caller serialises).

#include <cstddef>
#include <type_traits>

#include "dsp/Design.h"

namespace Dsp
{

struct Coefficients
{
  double a1, a2, b0, b1, b2;
};

struct Section
{
  Coefficients design;   // written by Layout::Realize
  Coefficients running;  // read and written by the ramped path only
  Coefficients step;     // the ramped path's step per frame in the current block
};

// Two delay values of one section and channel: the last w and the one before.
struct DelayPair
{
  double w1, w2;
};

class CascadeFilter;

namespace detail
{
// Double-precision stereo kernels (Plain.cpp, Ramped.cpp). Each returns
// false where the build has no form for it, and the scalar loop then runs.
bool ProcessPlainStereo(CascadeFilter& filter, size_t frames, double* dest, int skip);
bool ProcessRampedStereo(CascadeFilter& filter, size_t frames, double* dest, size_t blockFrames, bool firstPart);

// What every kernel works on: a filter's sections and its delay state, in
// the arrangement of the path that kernel computes.
struct KernelView
{
  Section* sections;
  double* state;
  int maxSections;

  // Plain path: by channel, then section.
  double* At(int channel, int section) const { return state + (channel * maxSections + section) * 4; }
  // Ramped path: by section, both channels together, channel 1 first.
  double* Ramped(int section) const { return state + section * 4; }
  static int RampedSlot(int channel) { return channel == 1 ? 0 : 2; }
};
KernelView KernelViewOf(CascadeFilter& filter);
}  // namespace detail

// Tests and benchmarks: every two-channel filter takes the ramped path (true)
// or the build's choice (false). Only while no filter runs.
void ForceRampedPath(bool on);

class Cascade
{
public:
  int GetNumSections() const { return mNumSections; }
  int GetMaxSections() const { return mMaxSections; }
  Section const& GetSection(int i) const { return mSections[i]; }
  Coefficients const& Designed(int i) const { return mSections[i].design; }
  Coefficients const& Running(int i) const { return mSections[i].running; }

  // Complex response of the designed sections at a frequency given as a
  // fraction of the sample rate.
  complex_t Response(double normalizedFrequency) const;

  Cascade(Cascade const&) = delete;
  Cascade& operator=(Cascade const&) = delete;

protected:
  Cascade(Section* sections, int maxSections);
  ~Cascade() = default;

  Section* MutableSections() { return mSections; }

private:
  friend class Layout;
  void SetNumSections(int numSections) { mNumSections = numSections; }

  Section* mSections;
  int mMaxSections;
  int mNumSections;
};

class CascadeFilter : public Cascade
{
public:
  static constexpr double kAntiDenormal = 1e-25;       // both paths, every w
  static constexpr double kRampedInputOffset = 1e-18;  // ramped path, every section input

  int GetNumChannels() const { return mNumChannels; }

  // Filters `frames` frames in place; channel c of frame f is at
  // dest[f * (channels + skip) + c]. Takes the ramped path when
  // UsesRampedPath() says so, the plain path otherwise.
  template <class Sample>
  void ProcessII(size_t frames, Sample* dest, int skip = 0);

  // The plain path, whatever the build.
  template <class Sample>
  void ProcessPlain(size_t frames, Sample* dest, int skip = 0);

  // The ramped path, whatever the build. Frames are two adjacent samples (no
  // skip). A filter without exactly two channels takes the plain path.
  template <class Sample>
  void ProcessRamped(size_t frames, Sample* dest);

  // The ramped path over part of a block of `blockFrames` frames: the first
  // part takes the coefficients' steps from the whole block's length and the
  // later parts carry them on, so the parts in order give what one
  // ProcessRamped over the whole block gives.
  template <class Sample>
  void ProcessRampedPart(size_t frames, Sample* dest, size_t blockFrames, bool firstPart);

  // True when ProcessII takes the ramped path: Windows builds, two channels,
  // and the processor reported SSE3 at load time.
  bool UsesRampedPath() const;

  // Zeroes the delay state (running coefficients untouched).
  void Clear();

  // Once per block, not per sample: a delay state that is no longer finite
  // (after such input) would stay so for good. Clears it, so that the next
  // block starts from silence; finite state is left alone. True when it
  // cleared. (The running coefficients only ever move towards a design, and
  // designs are finite, so they need no such care.)
  bool ClearIfNotFinite();

  // Delay state as each path arranges it: the plain path by channel, then
  // section; the ramped path by section, channel 1 before channel 0.
  DelayPair PlainDelay(int channel, int section) const;
  DelayPair RampedDelay(int channel, int section) const;
  double const* GetDelayState() const { return mState; }
  int GetDelayStateSize() const { return mNumChannels * GetMaxSections() * 4; }

protected:
  CascadeFilter(Section* sections, int maxSections, double* state, int numChannels);
  ~CascadeFilter() = default;

private:
  friend detail::KernelView detail::KernelViewOf(CascadeFilter&);

  double* PlainState(int channel, int section) { return mState + (channel * GetMaxSections() + section) * 4; }
  double* RampedState(int section) { return mState + section * 4; }
  static int RampedSlot(int channel) { return detail::KernelView::RampedSlot(channel); }

  template <class Sample>
  void PlainScalar(size_t frames, Sample* dest, int skip);
  template <class Sample>
  void RampedScalar(size_t frames, Sample* dest, size_t blockFrames, bool firstPart);

  double* mState;
  int mNumChannels;
};

// --------------------------------------------------------------------------

inline detail::KernelView detail::KernelViewOf(CascadeFilter& filter)
{
  return {filter.MutableSections(), filter.mState, filter.GetMaxSections()};
}

template <class Sample>
void CascadeFilter::ProcessII(size_t frames, Sample* dest, int skip)
{
  if (UsesRampedPath())
    ProcessRamped(frames, dest);
  else
    ProcessPlain(frames, dest, skip);
}

template <class Sample>
void CascadeFilter::ProcessPlain(size_t frames, Sample* dest, int skip)
{
  if constexpr (std::is_same<Sample, double>::value)
  {
    if (mNumChannels == 2 && detail::ProcessPlainStereo(*this, frames, dest, skip)) return;
  }
  PlainScalar(frames, dest, skip);
}

template <class Sample>
void CascadeFilter::ProcessRamped(size_t frames, Sample* dest)
{
  ProcessRampedPart(frames, dest, frames, true);
}

template <class Sample>
void CascadeFilter::ProcessRampedPart(size_t frames, Sample* dest, size_t blockFrames, bool firstPart)
{
  if (mNumChannels != 2)
  {
    ProcessPlain(frames, dest, 0);
    return;
  }
  if constexpr (std::is_same<Sample, double>::value)
  {
    if (detail::ProcessRampedStereo(*this, frames, dest, blockFrames, firstPart)) return;
  }
  RampedScalar(frames, dest, blockFrames, firstPart);
}

template <class Sample>
void CascadeFilter::PlainScalar(size_t frames, Sample* dest, int skip)
{
  const int numSections = GetNumSections();
  const ptrdiff_t stride = mNumChannels + skip;
  for (size_t f = 0; f < frames; ++f)
  {
    Sample* frame = dest + static_cast<ptrdiff_t>(f) * stride;
    for (int c = 0; c < mNumChannels; ++c)
    {
      double x = static_cast<double>(frame[c]);
      for (int s = 0; s < numSections; ++s)
      {
        Coefficients const& k = GetSection(s).design;
        double* st = PlainState(c, s);
        const double w1 = st[0], w2 = st[1];
        const double w = ((k.a1 * w1 + x) + k.a2 * w2) + kAntiDenormal;
        x = (k.b0 * w + k.b1 * w1) + k.b2 * w2;
        st[1] = w1;
        st[0] = w;
      }
      frame[c] = static_cast<Sample>(x);
    }
  }
}

template <class Sample>
void CascadeFilter::RampedScalar(size_t frames, Sample* dest, size_t blockFrames, bool firstPart)
{
  if (frames == 0) return;
  const double r = 1.0 / static_cast<double>(blockFrames);
  Section* sections = MutableSections();
  for (int s = 0; s < GetNumSections(); ++s)
  {
    Coefficients const& d = sections[s].design;
    Coefficients k = sections[s].running;
    if (firstPart)
      sections[s].step = {(d.a1 - k.a1) * r, (d.a2 - k.a2) * r, (d.b0 - k.b0) * r, (d.b1 - k.b1) * r,
                          (d.b2 - k.b2) * r};
    const Coefficients step = sections[s].step;
    double* st = RampedState(s);
    for (size_t f = 0; f < frames; ++f)
    {
      if (!(k.a1 == d.a1))
      {
        k.a1 += step.a1;
        k.a2 += step.a2;
        k.b0 += step.b0;
        k.b1 += step.b1;
        k.b2 += step.b2;
      }
      for (int c = 0; c < 2; ++c)
      {
        double* p = st + RampedSlot(c);
        const double x = static_cast<double>(dest[2 * f + c]);
        const double w1 = p[0], w2 = p[1];
        const double w = ((k.a1 * w1 + k.a2 * w2) + (x + kRampedInputOffset)) + kAntiDenormal;
        const double y = (k.b1 * w1 + k.b2 * w2) + k.b0 * w;
        // Converted per section, as a sample of this type is between sections.
        dest[2 * f + c] = static_cast<Sample>(y);
        p[1] = w1;
        p[0] = w;
      }
    }
    sections[s].running = k;
  }
}

}  // namespace Dsp
