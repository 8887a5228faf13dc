/*
 * Designs Butterworth filters as roots and turns them into second-order section coefficients.
 * Butter::Design fills an analog prototype, LowPass or HighPass maps its roots into a second,
 * digital layout, and Realize writes that layout into a cascade's designed coefficients. Each
 * layout also carries a reference frequency and gain, which the transforms pass along and Realize
 * uses last to scale the result.
 */
#include "dsp/Design.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/Cascade.h"

namespace Dsp
{

namespace
{

constexpr double kPi = 3.1415926535897932384626433832795028841971;
constexpr double kTwoPi = 2 * kPi;

bool IsInfinite(complex_t const& z) { return std::isinf(z.real()) || std::isinf(z.imag()); }

}  // namespace

// --- Layout ---------------------------------------------------------------

Layout::Layout(complex_t* poles, complex_t* zeros, int capacity)
  : mPoles(poles), mZeros(zeros), mCapacity(capacity), mNumPoles(0), mNumZeros(0), mNormalW(0.0), mNormalGain(1.0)
{
}

void Layout::Reset()
{
  mNumPoles = 0;
  mNumZeros = 0;
  mNormalW = 0.0;
  mNormalGain = 1.0;
}

void Layout::AddPole(complex_t const& pole)
{
  if (mNumPoles < mCapacity) mPoles[mNumPoles++] = pole;
}

void Layout::AddZero(complex_t const& zero)
{
  if (mNumZeros < mCapacity) mZeros[mNumZeros++] = zero;
}

void Layout::SetNormal(double normalW, double normalGain)
{
  mNormalW = normalW;
  mNormalGain = normalGain;
}

void Layout::Realize(Cascade& cascade) const
{
  // Two roots fit in a section, so 4 poles need 2 sections. If the cascade has fewer, the loops
  // below stop at section 0 and the remaining roots are dropped.
  const int numSections = std::min(std::max((mNumPoles + 1) / 2, (mNumZeros + 1) / 2), cascade.GetMaxSections());
  Section* sections = cascade.MutableSections();
  cascade.SetNumSections(numSections);
  // These values pass the signal through unchanged, so a section that receives no roots has no
  // effect.
  for (int s = 0; s < numSections; ++s) sections[s].design = {0.0, 0.0, 1.0, 0.0, 0.0};

  // Denominators. A pole above the real axis stands for its conjugate pair;
  // the pairs go into the sections from the last one down. Real poles pair up.
  int next = numSections - 1;
  bool pendingReal = false;
  double pending = 0.0;
  for (int i = 0; i < mNumPoles && next >= 0; ++i)
  {
    complex_t const& p = mPoles[i];
    Coefficients& k = sections[next].design;
    if (p.imag() > 0)
    {
      // The pair multiplies out to 1 - 2Re(p) z^-1 + |p|^2 z^-2. The a terms are stored with the
      // sign with which they are added, so both are negated here, unlike the b terms below.
      k.a1 = 2 * p.real();
      k.a2 = -(p.real() * p.real() + p.imag() * p.imag());
      --next;
    }
    else if (p.imag() == 0)
    {
      if (!pendingReal)
      {
        pending = p.real();
        pendingReal = true;
      }
      else
      {
        k.a1 = pending + p.real();
        k.a2 = -(pending * p.real());
        pendingReal = false;
        --next;
      }
    }
  }
  if (pendingReal && next >= 0) sections[next].design.a1 = pending;

  // Numerators, in the same order.
  next = numSections - 1;
  pendingReal = false;
  for (int i = 0; i < mNumZeros && next >= 0; ++i)
  {
    complex_t const& z = mZeros[i];
    Coefficients& k = sections[next].design;
    if (z.imag() > 0)
    {
      k.b1 = -2 * z.real();
      k.b2 = z.real() * z.real() + z.imag() * z.imag();
      --next;
    }
    else if (z.imag() == 0)
    {
      if (!pendingReal)
      {
        pending = z.real();
        pendingReal = true;
      }
      else
      {
        // Two zeros at -1 give b1 = 2 and b2 = 1.
        k.b1 = -(pending + z.real());
        k.b2 = pending * z.real();
        pendingReal = false;
        --next;
      }
    }
  }
  if (pendingReal && next >= 0) sections[next].design.b1 = -pending;

  if (numSections == 0) return;
  // Response reads the coefficients just written, so this must follow both root loops. It takes a
  // fraction of the sample rate, hence the division of W by two pi.
  const double gain = mNormalGain / std::abs(cascade.Response(mNormalW / kTwoPi));
  Coefficients& first = sections[0].design;
  first.b0 *= gain;
  first.b1 *= gain;
  first.b2 *= gain;
}

// --- Butterworth prototype -------------------------------------------------

void Butter::Design(int numPoles, Layout& prototype)
{
  prototype.Reset();
  const double radius = std::tan(kPi / 4);  // 0.9999999999999999, as the design has always had it
  const double n2 = 2.0 * numPoles;
  const complex_t infinity(std::numeric_limits<double>::infinity(), 0.0);
  for (int k = 0; k < numPoles; ++k)
  {
    // For two poles the angles are 135 and 225 degrees, both in the stable left half-plane.
    const double theta = kPi / 2 + (2 * k + 1) * kPi / n2;
    prototype.AddPole(complex_t(radius * std::cos(theta), radius * std::sin(theta)));
    prototype.AddZero(infinity);
  }
  prototype.SetNormal(0.0, 1.0);
}

// --- Bilinear transforms ---------------------------------------------------

void LowPass::Transform(double cutoff, Layout& digital, Layout const& analog)
{
  // This empties the target before the source is read, so the two must be different layouts.
  digital.Reset();
  const double t = std::tan(cutoff * kTwoPi * 0.5);
  auto map = [t](complex_t const& s) {
    // The limit of the formula below, which would give NaN for an infinite root.
    if (IsInfinite(s)) return complex_t(-1.0, 0.0);
    return (1.0 + t * s) / (1.0 - t * s);
  };
  for (int i = 0; i < analog.GetNumPoles(); ++i) digital.AddPole(map(analog.Pole(i)));
  for (int i = 0; i < analog.GetNumZeros(); ++i) digital.AddZero(map(analog.Zero(i)));
  digital.SetNormal(analog.GetNormalW(), analog.GetNormalGain());
}

void HighPass::Transform(double cutoff, Layout& digital, Layout const& analog)
{
  digital.Reset();
  const double t = std::tan(cutoff * kTwoPi * 0.5);
  auto map = [t](complex_t const& s) {
    if (IsInfinite(s)) return complex_t(1.0, 0.0);
    // The minus sign swaps the half-planes, so Realize keeps the root that came from the
    // prototype's lower conjugate.
    return -((1.0 + s / t) / (1.0 - s / t));
  };
  for (int i = 0; i < analog.GetNumPoles(); ++i) digital.AddPole(map(analog.Pole(i)));
  for (int i = 0; i < analog.GetNumZeros(); ++i) digital.AddZero(map(analog.Zero(i)));
  // Low-pass W 0 becomes pi, so the gain is set at Nyquist, inside the passband.
  digital.SetNormal(kPi - analog.GetNormalW(), analog.GetNormalGain());
}

}  // namespace Dsp
