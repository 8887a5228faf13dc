#pragma once
// Pole/zero layouts, the Butterworth prototype and the bilinear transforms.
// Nothing here allocates; every layout lives inside its owner.

#include <complex>

namespace Dsp
{

typedef std::complex<double> complex_t;

class Cascade;

// A design request. The Butterworth designs read order, sampleRate and
// cutoffFrequency (in the unit of sampleRate).
struct Spec
{
  int order = 0;
  double sampleRate = 0.0;
  double cutoffFrequency = 0.0;
};

// A list of poles and zeros with the point at which the realised cascade is
// normalised: normal W (radians per sample) and the gain wanted there.
// The storage belongs to LayoutSpace; a full layout ignores further roots.
class Layout
{
public:
  int GetCapacity() const { return mCapacity; }
  int GetNumPoles() const { return mNumPoles; }
  int GetNumZeros() const { return mNumZeros; }
  complex_t const& Pole(int i) const { return mPoles[i]; }
  complex_t const& Zero(int i) const { return mZeros[i]; }
  double GetNormalW() const { return mNormalW; }
  double GetNormalGain() const { return mNormalGain; }

  // No roots, normalised to gain 1 at W 0.
  void Reset();
  void AddPole(complex_t const& pole);
  void AddZero(complex_t const& zero);
  void SetNormal(double normalW, double normalGain);

  // Turns the layout into second-order sections of `cascade` (designed
  // coefficients only): poles with a positive imaginary part fill the
  // sections from the last one downwards, real roots pair up, and section 0
  // alone carries the gain that normalises the whole cascade.
  void Realize(Cascade& cascade) const;

  Layout(Layout const&) = delete;
  Layout& operator=(Layout const&) = delete;

protected:
  Layout(complex_t* poles, complex_t* zeros, int capacity);
  ~Layout() = default;

private:
  complex_t* mPoles;
  complex_t* mZeros;
  int mCapacity;
  int mNumPoles;
  int mNumZeros;
  double mNormalW;
  double mNormalGain;
};

template <int MaxPoles>
class LayoutSpace : public Layout
{
  static_assert(MaxPoles >= 1, "a layout holds at least one root");

public:
  LayoutSpace() : Layout(mPoleStorage, mZeroStorage, MaxPoles) {}

private:
  complex_t mPoleStorage[MaxPoles];
  complex_t mZeroStorage[MaxPoles];
};

// Butterworth analog low-pass prototype, cutoff 1 rad/s.
struct Butter
{
  // numPoles poles on the unit circle at pi/2 + (2k+1)pi/(2N), k = 0..N-1,
  // as many zeros at infinity, unity gain at DC.
  static void Design(int numPoles, Layout& prototype);
};

// Bilinear transforms with prewarping; `cutoff` is a fraction of the sample
// rate (0 < cutoff < 0.5).
struct LowPass
{
  static void Transform(double cutoff, Layout& digital, Layout const& analog);
};

struct HighPass
{
  static void Transform(double cutoff, Layout& digital, Layout const& analog);
};

}  // namespace Dsp
