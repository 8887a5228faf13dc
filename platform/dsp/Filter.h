#pragma once
// Filters designed from poles and zeros, and the Butterworth types.

#include "dsp/Cascade.h"
#include "dsp/Design.h"

namespace Dsp
{

// A cascade that designs itself from a Spec.
class PoleFilter : public CascadeFilter
{
public:
  // Replaces the designed coefficients; running coefficients and delay state
  // stay as they are. Allocates nothing.
  virtual void Setup(Spec const& spec) = 0;

protected:
  using CascadeFilter::CascadeFilter;
  ~PoleFilter() = default;
};

// A pole filter with all its storage inside: the analog prototype, the
// digital layout, MaxOrder/2 sections and four doubles of delay state per
// section and channel.
template <class DesignClass, class TransformClass, int MaxOrder, int Channels>
class PoleFilterSpace : public PoleFilter
{
  static_assert(MaxOrder >= 1 && Channels >= 1, "at least one pole and one channel");

public:
  static constexpr int kMaxSections = (MaxOrder + 1) / 2;

  PoleFilterSpace() : PoleFilter(mSectionStorage, kMaxSections, mStateStorage, Channels) {}

  // Designs at spec.order, limited to 0..MaxOrder so the layouts cannot
  // overflow, and spec.cutoffFrequency / spec.sampleRate.
  void Setup(Spec const& spec) override
  {
    const int order = spec.order < 0 ? 0 : (spec.order > MaxOrder ? MaxOrder : spec.order);
    // The prototype depends on the order alone and costs most of a design's
    // sines and cosines; a glide redesigns every block, so it is kept.
    if (order != mPrototypeOrder)
    {
      DesignClass::Design(order, mPrototype);
      mPrototypeOrder = order;
    }
    TransformClass::Transform(spec.cutoffFrequency / spec.sampleRate, mDigital, mPrototype);
    mDigital.Realize(*this);
  }

  Layout const& GetAnalogPrototype() const { return mPrototype; }
  Layout const& GetDigitalLayout() const { return mDigital; }

private:
  LayoutSpace<MaxOrder> mPrototype;
  int mPrototypeOrder = -1;  // none designed yet
  LayoutSpace<MaxOrder> mDigital;
  Section mSectionStorage[kMaxSections] = {};
  alignas(16) double mStateStorage[Channels * kMaxSections * 4] = {};
};

template <int Order, int Channels>
class ButterLowPass : public PoleFilterSpace<Butter, LowPass, Order, Channels>
{
};

template <int Order, int Channels>
class ButterHighPass : public PoleFilterSpace<Butter, HighPass, Order, Channels>
{
};

}  // namespace Dsp
