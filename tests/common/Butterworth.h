#pragma once
// Digital Butterworth responses from the mathematics alone: the analog
// prototype's poles on the unit circle, the bilinear transform with
// prewarping, unity gain at DC (low-pass) or Nyquist (high-pass).

#include <cmath>
#include <complex>

namespace butterworth
{
using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// |H| of an order-n low-pass at fc (fraction of the sample rate), at w radians per sample.
inline double LowPassMagnitude(int order, double fc, double w)
{
  double ratio = std::tan(w / 2) / std::tan(kPi * fc);
  return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2 * order));
}

inline double HighPassMagnitude(int order, double fc, double w)
{
  double ratio = std::tan(kPi * fc) / std::tan(w / 2);
  return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2 * order));
}

// Complex response at z = e^{jw}; the phase matters when bands are summed.
inline cplx Response(int order, double fc, double w, bool highPass)
{
  const double t = std::tan(kPi * fc);
  const cplx z = std::polar(1.0, w);
  const cplx zRef = highPass ? cplx(-1.0, 0.0) : cplx(1.0, 0.0);
  cplx h = 1.0, hRef = 1.0;
  for (int k = 0; k < order; ++k)
  {
    const cplx s = std::polar(1.0, kPi / 2 + (2 * k + 1) * kPi / (2 * order));
    // Low-pass: s -> (1 + t s) / (1 - t s), zeros at -1. High-pass: s -> -(1 + s/t) / (1 - s/t), zeros at +1.
    const cplx pole = highPass ? -(1.0 + s / t) / (1.0 - s / t) : (1.0 + t * s) / (1.0 - t * s);
    const cplx zero = highPass ? 1.0 : -1.0;
    h *= (z - zero) / (z - pole);
    hRef *= (zRef - zero) / (zRef - pole);
  }
  return h / std::abs(hRef);
}
}  // namespace butterworth
