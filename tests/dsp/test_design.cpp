// The Butterworth designs against the mathematics: magnitude responses,
// pole positions and section order, numerators and where the gain sits.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "dsp/Dsp.h"
#include "tests/common/Butterworth.h"
#include "tests/dsp/reference.h"

namespace
{

using dsptest::MakeSpec;
typedef long double real;
typedef std::complex<long double> cplx;
const real kPi = butterworth::Pi<real>;

enum class Kind
{
  kLowPass,
  kHighPass
};

// |H(e^jw)| of the digital Butterworth filter by bilinear transform.
real AnalyticMagnitude(Kind kind, int order, real cutoff, real w)
{
  return kind == Kind::kHighPass ? butterworth::HighPassMagnitude(order, cutoff, w)
                                 : butterworth::LowPassMagnitude(order, cutoff, w);
}

// The prototype pole k of order N mapped into the z plane.
cplx AnalyticPole(Kind kind, int order, real cutoff, int k)
{
  return butterworth::Pole(order, cutoff, k, kind == Kind::kHighPass);
}

// Response of the designed sections, evaluated independently of the library.
cplx CoefficientResponse(Dsp::Cascade const& cascade, real w)
{
  const cplx z1 = std::polar(1.0L, -w), z2 = std::polar(1.0L, -2 * w);
  cplx h = 1;
  for (int s = 0; s < cascade.GetNumSections(); ++s)
  {
    Dsp::Coefficients const& k = cascade.Designed(s);
    h *= (static_cast<real>(k.b0) + static_cast<real>(k.b1) * z1 + static_cast<real>(k.b2) * z2) /
         (1.0L - static_cast<real>(k.a1) * z1 - static_cast<real>(k.a2) * z2);
  }
  return h;
}

// The four filter types behind one interface.
struct Designed
{
  Kind kind;
  int order;
  Dsp::ButterLowPass<4, 2> lp4;
  Dsp::ButterLowPass<8, 2> lp8;
  Dsp::ButterHighPass<4, 2> hp4;
  Dsp::ButterHighPass<8, 2> hp8;

  Designed(Kind k, int n, double cutoff) : kind(k), order(n) { Filter().Setup(MakeSpec(n, cutoff)); }

  Dsp::PoleFilter& Filter()
  {
    if (kind == Kind::kLowPass) return order == 4 ? static_cast<Dsp::PoleFilter&>(lp4) : lp8;
    return order == 4 ? static_cast<Dsp::PoleFilter&>(hp4) : hp8;
  }
};

struct TypeCase
{
  Kind kind;
  int order;
  const char* name;
};

const TypeCase kTypes[] = {
  {Kind::kLowPass, 4, "ButterLowPass<4,2>"},
  {Kind::kLowPass, 8, "ButterLowPass<8,2>"},
  {Kind::kHighPass, 4, "ButterHighPass<4,2>"},
  {Kind::kHighPass, 8, "ButterHighPass<8,2>"},
};

// From 50 Hz at 44.1 kHz (the lowest crossover) to close to Nyquist.
const double kCutoffs[] = {50.0 / 44100.0, 0.01, 1.0 / 64.0, 0.1, 0.25, 0.4, 0.45};

std::vector<real> Sweep(real cutoff)
{
  std::vector<real> w;
  for (int i = 0; i <= 240; ++i) w.push_back(kPi * std::pow(10.0L, -4.0L + 4.0L * i / 240) * 0.999L);
  w.push_back(2 * kPi * cutoff);
  return w;
}

// Coefficient rounding moves poles near z = 1 (low cutoffs) by more than an
// ulp; the response stays within this of the exact one, relative.
constexpr real kRelTolerance = 1e-8L;
constexpr real kAbsTolerance = 1e-13L;

TEST(ButterworthDesign, ResponseMatchesAnalyticMagnitude)
{
  for (TypeCase const& type : kTypes)
    for (double cutoff : kCutoffs)
    {
      SCOPED_TRACE(std::string(type.name) + " cutoff " + std::to_string(cutoff));
      Designed d(type.kind, type.order, cutoff);
      Dsp::PoleFilter& f = d.Filter();
      ASSERT_EQ(f.GetNumSections(), type.order / 2);
      for (real w : Sweep(cutoff))
      {
        const real expected = AnalyticMagnitude(type.kind, type.order, cutoff, w);
        const real fromCoefficients = std::abs(CoefficientResponse(f, w));
        const real fromLibrary = std::abs(f.Response(static_cast<double>(w / (2 * kPi))));
        const real tol = kAbsTolerance + kRelTolerance * expected;
        EXPECT_NEAR(fromCoefficients, expected, tol) << "w " << static_cast<double>(w);
        EXPECT_NEAR(fromLibrary, expected, tol) << "w " << static_cast<double>(w);
      }
    }
}

TEST(ButterworthDesign, MinusThreeDecibelsAtCutoffUnityInPassband)
{
  for (TypeCase const& type : kTypes)
    for (double cutoff : kCutoffs)
    {
      SCOPED_TRACE(std::string(type.name) + " cutoff " + std::to_string(cutoff));
      Designed d(type.kind, type.order, cutoff);
      const real atCutoff = std::abs(CoefficientResponse(d.Filter(), 2 * kPi * cutoff));
      EXPECT_NEAR(20 * std::log10(atCutoff), -3.0103L, 1e-4L);
      // DC for the low-pass, Nyquist for the high-pass.
      const real edge = type.kind == Kind::kLowPass ? 0 : kPi;
      EXPECT_NEAR(std::abs(CoefficientResponse(d.Filter(), edge)), 1.0L, 1e-12L);
      // And the opposite edge is a true zero of the numerators.
      EXPECT_NEAR(std::abs(CoefficientResponse(d.Filter(), kPi - edge)), 0.0L, 1e-15L);
    }
}

// Each section holds one conjugate pair: low-pass section s the image of
// prototype pole S-1-s (section 0 nearest the real axis, lowest Q),
// high-pass section s the image of pole N-1-s (section 0 highest Q).
TEST(ButterworthDesign, SectionsHoldThePolePairsInOrder)
{
  for (TypeCase const& type : kTypes)
    for (double cutoff : kCutoffs)
    {
      SCOPED_TRACE(std::string(type.name) + " cutoff " + std::to_string(cutoff));
      Designed d(type.kind, type.order, cutoff);
      Dsp::PoleFilter& f = d.Filter();
      const int sections = type.order / 2;
      real previousQ = type.kind == Kind::kLowPass ? 0 : std::numeric_limits<real>::max();
      for (int s = 0; s < sections; ++s)
      {
        const int k = type.kind == Kind::kLowPass ? sections - 1 - s : type.order - 1 - s;
        const cplx expected = AnalyticPole(type.kind, type.order, cutoff, k);
        ASSERT_GT(expected.imag(), 0);
        Dsp::Coefficients const& c = f.Designed(s);
        const real re = c.a1 / 2.0L;
        const real im = std::sqrt(-static_cast<real>(c.a2) - re * re);
        EXPECT_NEAR(re, expected.real(), 1e-13L) << "section " << s;
        EXPECT_NEAR(im, expected.imag(), 2e-11L) << "section " << s;  // sqrt of a difference
        EXPECT_NEAR(std::sqrt(-static_cast<real>(c.a2)), std::abs(expected), 1e-13L);
        EXPECT_NEAR(std::atan2(im, re), std::arg(expected), 1e-8L);

        // Q of the analog pole: 1 / (2 cos(angle from the negative real axis)).
        const real theta = butterworth::PrototypeAngle<real>(type.order, k);
        const real q = 1 / (-2 * std::cos(theta));
        if (type.kind == Kind::kLowPass)
          EXPECT_GT(q, previousQ) << "low-pass Q rises with the section";
        else
          EXPECT_LT(q, previousQ) << "high-pass Q falls with the section";
        previousQ = q;
      }
    }
}

TEST(ButterworthDesign, NumeratorsAndGainOnSectionZeroOnly)
{
  for (TypeCase const& type : kTypes)
    for (double cutoff : kCutoffs)
    {
      SCOPED_TRACE(std::string(type.name) + " cutoff " + std::to_string(cutoff));
      Designed d(type.kind, type.order, cutoff);
      Dsp::PoleFilter& f = d.Filter();
      const double sign = type.kind == Kind::kLowPass ? 2.0 : -2.0;
      for (int s = 1; s < f.GetNumSections(); ++s)
      {
        EXPECT_EQ(f.Designed(s).b0, 1.0);
        EXPECT_EQ(f.Designed(s).b1, sign);
        EXPECT_EQ(f.Designed(s).b2, 1.0);
      }
      Dsp::Coefficients const& k0 = f.Designed(0);
      EXPECT_EQ(k0.b1, sign * k0.b0);
      EXPECT_EQ(k0.b2, k0.b0);
      // The gain makes the whole cascade unity at DC (low-pass) or Nyquist
      // (high-pass): the product of the unnormalised section gains there.
      const real z = type.kind == Kind::kLowPass ? 1 : -1;
      real unnormalised = 1;
      for (int s = 0; s < f.GetNumSections(); ++s)
      {
        Dsp::Coefficients const& k = f.Designed(s);
        unnormalised *= 4 / (1 - k.a1 / z - k.a2 / (z * z));  // numerator 1, +-2, 1 at z = +-1 is 4
      }
      EXPECT_NEAR(k0.b0 * unnormalised, 1.0L, 1e-12L);
    }
}

TEST(ButterworthDesign, PrototypeAndDigitalLayouts)
{
  Dsp::ButterLowPass<8, 2> lp;
  lp.Setup(MakeSpec(8, 0.1));
  Dsp::Layout const& proto = lp.GetAnalogPrototype();
  ASSERT_EQ(proto.GetNumPoles(), 8);
  ASSERT_EQ(proto.GetNumZeros(), 8);
  EXPECT_EQ(proto.GetNormalW(), 0.0);
  EXPECT_EQ(proto.GetNormalGain(), 1.0);
  for (int k = 0; k < 8; ++k)
  {
    // Radius tan(pi/4) in double precision, one ulp below 1 (measuring it
    // back through cos, sin and abs costs another ulp or two).
    EXPECT_NEAR(std::abs(static_cast<cplx>(proto.Pole(k))), std::nextafter(1.0L, 0.0L), 3e-16L);
    EXPECT_NEAR(
      std::arg(proto.Pole(k)),
      std::remainder(static_cast<double>(butterworth::PrototypeAngle<real>(8, k)), 2 * static_cast<double>(kPi)),
      1e-15);
    EXPECT_TRUE(std::isinf(proto.Zero(k).real()));
    EXPECT_EQ(proto.Zero(k).imag(), 0.0);
  }
  Dsp::Layout const& lpDigital = lp.GetDigitalLayout();
  EXPECT_EQ(lpDigital.GetNormalW(), 0.0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(lpDigital.Zero(k), Dsp::complex_t(-1.0, 0.0));

  Dsp::ButterHighPass<4, 2> hp;
  hp.Setup(MakeSpec(4, 0.1));
  EXPECT_EQ(hp.GetDigitalLayout().GetNormalW(), static_cast<double>(kPi));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(hp.GetDigitalLayout().Zero(k), Dsp::complex_t(1.0, 0.0));
}

bool SameCoefficients(Dsp::Coefficients const& a, Dsp::Coefficients const& b)
{
  return dsptest::SameBits(a.a1, b.a1) && dsptest::SameBits(a.a2, b.a2) && dsptest::SameBits(a.b0, b.b0) &&
         dsptest::SameBits(a.b1, b.b1) && dsptest::SameBits(a.b2, b.b2);
}

TEST(ButterworthDesign, RedesignAtSameCutoffGivesIdenticalCoefficients)
{
  for (TypeCase const& type : kTypes)
  {
    SCOPED_TRACE(type.name);
    Designed once(type.kind, type.order, 0.0123);
    Designed twice(type.kind, type.order, 0.3);
    twice.Filter().Setup(MakeSpec(type.order, 0.0123));
    for (int s = 0; s < type.order / 2; ++s)
    {
      Dsp::Coefficients const& a = once.Filter().Designed(s);
      Dsp::Coefficients const& b = twice.Filter().Designed(s);
      EXPECT_TRUE(SameCoefficients(a, b)) << "section " << s;
    }
  }
}

TEST(ButterworthDesign, DesignLeavesRunningStateAlone)
{
  Dsp::ButterLowPass<4, 2> f;
  EXPECT_EQ(f.GetNumSections(), 0);
  std::vector<double> buf = dsptest::Noise(64, 5);
  f.Setup(MakeSpec(4, 0.05));
  f.ProcessRamped(32, buf.data());
  f.ProcessPlain(32, buf.data());
  std::vector<double> state(f.GetDelayState(), f.GetDelayState() + f.GetDelayStateSize());
  Dsp::Coefficients running[2] = {f.Running(0), f.Running(1)};
  f.Setup(MakeSpec(4, 0.2));
  EXPECT_EQ(dsptest::FirstDifference(state, std::vector<double>(f.GetDelayState(), f.GetDelayState() + state.size())),
            -1);
  for (int s = 0; s < 2; ++s)
  {
    EXPECT_EQ(std::memcmp(&running[s], &f.Running(s), sizeof running[s]), 0);
  }
}

// A spec asking for more poles than the filter holds is designed at the
// filter's own order instead of overrunning its storage.
TEST(ButterworthDesign, OrderIsLimitedToCapacity)
{
  Dsp::ButterLowPass<4, 2> f;
  f.Setup(MakeSpec(12, 0.1));
  EXPECT_EQ(f.GetNumSections(), 2);
  EXPECT_NEAR(std::abs(CoefficientResponse(f, 2 * kPi * 0.1)), 1 / std::sqrt(2.0L), 1e-12L);
  f.Setup(MakeSpec(2, 0.1));
  EXPECT_EQ(f.GetNumSections(), 1);
  f.Setup(MakeSpec(-1, 0.1));
  EXPECT_EQ(f.GetNumSections(), 0);
}

}  // namespace

// A filter keeps its analog prototype between designs; a design at another
// order must still give what a fresh filter of that order gives, and the
// prototype must be that order's.
TEST(ButterworthDesign, AnotherOrderDesignsItsOwnPrototype)
{
  const double cutoff = 0.0371;
  for (int first : {2, 8, 4, 6})
  {
    Dsp::ButterLowPass<8, 2> reused;
    reused.Setup(MakeSpec(first, 0.2));
    for (int order : {4, 8, 2, 4})
    {
      SCOPED_TRACE(testing::Message() << "order " << first << " then " << order);
      reused.Setup(MakeSpec(order, cutoff));
      Dsp::ButterLowPass<8, 2> fresh;
      fresh.Setup(MakeSpec(order, cutoff));
      ASSERT_EQ(reused.GetNumSections(), fresh.GetNumSections());
      ASSERT_EQ(reused.GetAnalogPrototype().GetNumPoles(), order);
      for (int i = 0; i < order; ++i)
      {
        EXPECT_TRUE(
          dsptest::SameBits(reused.GetAnalogPrototype().Pole(i).real(), fresh.GetAnalogPrototype().Pole(i).real()));
        EXPECT_TRUE(
          dsptest::SameBits(reused.GetAnalogPrototype().Pole(i).imag(), fresh.GetAnalogPrototype().Pole(i).imag()));
      }
      for (int s = 0; s < fresh.GetNumSections(); ++s)
      {
        Dsp::Coefficients const& a = reused.Designed(s);
        Dsp::Coefficients const& b = fresh.Designed(s);
        EXPECT_TRUE(SameCoefficients(a, b)) << "section " << s;
      }
    }
  }
}
