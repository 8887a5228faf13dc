#pragma once
// Digital Butterworth responses from the mathematics alone: the analog
// prototype's poles on the unit circle, the bilinear transform with
// prewarping, unity gain at DC (low-pass) or Nyquist (high-pass). In double
// for judging audio, in long double where a test judges a design itself.

#include <cmath>
#include <complex>

namespace butterworth
{
using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
template <class Real>
constexpr Real Pi = static_cast<Real>(3.141592653589793238462643383279502884L);
static_assert(Pi<double> == kPi, "one pi in every precision");

// |H| of an order-n low-pass at fc (fraction of the sample rate), at w radians per sample.
template <class Real>
Real LowPassMagnitude(int order, Real fc, Real w)
{
  const Real ratio = std::tan(w / 2) / std::tan(Pi<Real> * fc);
  return 1 / std::sqrt(1 + std::pow(ratio, 2 * order));
}

template <class Real>
Real HighPassMagnitude(int order, Real fc, Real w)
{
  const Real ratio = std::tan(Pi<Real> * fc) / std::tan(w / 2);
  return 1 / std::sqrt(1 + std::pow(ratio, 2 * order));
}

// The angle of the analog prototype's pole k (0 <= k < order) on the unit circle.
template <class Real>
Real PrototypeAngle(int order, int k)
{
  return Pi<Real> / 2 + (2 * k + 1) * Pi<Real> / (2 * order);
}

// The prototype's pole k mapped into the z plane.
// Low-pass: s -> (1 + t s) / (1 - t s), zeros at -1. High-pass: s -> -(1 + s/t) / (1 - s/t), zeros at +1.
template <class Real>
std::complex<Real> Pole(int order, Real fc, int k, bool highPass)
{
  const Real t = std::tan(Pi<Real> * fc);
  const std::complex<Real> s = std::polar(Real(1), PrototypeAngle<Real>(order, k));
  const Real one = 1;
  return highPass ? -(one + s / t) / (one - s / t) : (one + t * s) / (one - t * s);
}

// Complex response at z = e^{jw}; the phase matters when bands are summed.
inline cplx Response(int order, double fc, double w, bool highPass)
{
  const cplx z = std::polar(1.0, w);
  const cplx zRef = highPass ? cplx(-1.0, 0.0) : cplx(1.0, 0.0);
  cplx h = 1.0, hRef = 1.0;
  for (int k = 0; k < order; ++k)
  {
    const cplx pole = Pole(order, fc, k, highPass);
    const cplx zero = highPass ? 1.0 : -1.0;
    h *= (z - zero) / (z - pole);
    hRef *= (zRef - zero) / (zRef - pole);
  }
  return h / std::abs(hRef);
}
}  // namespace butterworth
