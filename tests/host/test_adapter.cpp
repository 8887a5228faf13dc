// The instance as a host sees it: interfaces, buses, parameters, processing.

#include "Instance.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::Instance;

namespace
{
// Both ids lie far outside 0..14, the ids of the plug-in's own parameters, so loops that count
// over those never reach these two. The tests treat them apart because their setting and parsing
// follow other rules.
constexpr ParamID kBypassId = 0x62706173, kPresetId = 0x70727374;

std::string Title(const ParameterInfo& info) { return host::Utf8(info.title); }
}  // namespace

// Each interface is asked for through the component pointer alone, so a host that holds one branch
// of the object can reach the others from it.
TEST(AdapterInterfaces, AnswersItsInterfacesAndRefusesTheRest)
{
  Instance inst;
  const int8* answered[] = {FUnknown::iid,        IPluginBase::iid,      IComponent::iid, IAudioProcessor::iid,
                            IEditController::iid, IEditController2::iid, IUnitInfo::iid,  IDependent::iid};
  for (const int8* iid : answered)
  {
    void* obj = nullptr;
    ASSERT_EQ(inst.component->queryInterface(iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    // A successful query hands over a reference. Without this release the count would stay raised
    // by one for each interface in the list.
    static_cast<FUnknown*>(obj)->release();
  }
  const int8* refused[] = {IConnectionPoint::iid, IPlugView::iid, IPluginFactory::iid, IBStream::iid};
  for (const int8* iid : refused)
  {
    // The pointer starts as a non-null dummy so that the null check below proves the refusal
    // itself cleared it. Starting from null would prove nothing.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(inst.component->queryInterface(iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
  }
  // One count for every branch.
  EXPECT_EQ(inst.controller->addRef(), inst.component->addRef() + 1);
  // These two calls give back the references that the count comparison above took, so the object
  // is left with the count it had before.
  inst.controller->release();
  inst.component->release();
}

// One instance goes through the full cycle: initialize, a refused second initialize, terminate,
// and initialize again without a context. Reference counts on the host's objects show when the
// instance holds them and when it has let go.
TEST(AdapterLifecycle, InitializeOnceReadsTheHostNameAndTerminateLetsGo)
{
  Instance inst;
  EXPECT_EQ(inst.component->initialize(&inst.app), kResultOk);
  EXPECT_EQ(inst.app.nameAsked, 1);
  // The host object's own count rests at 1, so anything above that is a reference the instance
  // keeps for as long as it is initialized.
  EXPECT_GT(inst.app.refs.load(), 1u);
  EXPECT_EQ(inst.component->initialize(&inst.app), kResultFalse);
  EXPECT_EQ(inst.controller->getParameterCount(), 17);  // nothing registered twice
  EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 4);
  // The handler is handed over after initialize, separately from the context, yet the single
  // terminate below has to drop both references.
  EXPECT_EQ(inst.controller->setComponentHandler(&inst.handler), kResultOk);
  EXPECT_GT(inst.handler.refs.load(), 1u);
  EXPECT_EQ(inst.component->terminate(), kResultOk);
  EXPECT_EQ(inst.app.refs.load(), 1u);
  EXPECT_EQ(inst.handler.refs.load(), 1u);
  // Terminate empties the declarations as well. If they stayed, the initialize that follows would
  // add a second set and the count would be 34 instead of 17.
  EXPECT_EQ(inst.controller->getParameterCount(), 0);
  EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 0);
  // A null context is accepted: the declarations do not depend on the host object.
  EXPECT_EQ(inst.controller->initialize(nullptr), kResultOk);  // declared anew
  EXPECT_EQ(inst.controller->getParameterCount(), 17);
  EXPECT_EQ(inst.component->getBusCount(kAudio, kInput), 1);
  inst.component->terminate();
}

// A second initialize before terminate is refused and leaves everything as the first one made it,
// whether either call came with a host context or not; after terminate it works again.
TEST(AdapterLifecycle, ASecondInitializeChangesNothing)
{
  struct Case
  {
    const char* what;
    bool firstWithContext, secondWithContext;
  } cases[] = {
    {"context, then context", true, true},
    {"context, then none", true, false},
    {"none, then context", false, true},
    {"none, then none", false, false},
  };
  // The helper returns nothing because the ASSERT macros leave with a plain return. A failed one
  // ends only this helper, and the calling test carries on with its next line.
  auto expectDeclaredOnce = [](Instance& inst) {
    EXPECT_EQ(inst.component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 4);
    ASSERT_EQ(inst.controller->getParameterCount(), 17);
    std::vector<ParamID> ids;
    for (int32 i = 0; i < 17; ++i)
    {
      ParameterInfo info;
      ASSERT_EQ(inst.controller->getParameterInfo(i, info), kResultOk);
      ids.push_back(info.id);
    }
    // The host-side pair comes first, then ids 0 to 14 in rising order, which makes 2 + 15 = 17.
    // Comparing the whole list catches a wrong order and duplicates, which the count alone would
    // miss.
    std::vector<ParamID> expected = {kPresetId, kBypassId};
    for (ParamID id = 0; id < 15; ++id) expected.push_back(id);
    EXPECT_EQ(ids, expected);
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Instance inst;
    // A separate second context makes it visible which of the two host objects was asked for its
    // name or retained.
    host::HostApplication second;
    ASSERT_EQ(inst.component->initialize(c.firstWithContext ? &inst.app : nullptr), kResultOk);
    // 0.3 differs from the declared default of 0.75, so a refused initialize that reset the values
    // after all would show up in the comparison further down.
    ASSERT_EQ(inst.controller->setParamNormalized(0, 0.3), kResultOk);
    const int namesAsked = inst.app.nameAsked;
    // Taken after the first initialize. The expected number differs between the cases, as the
    // first call may have come without a context, so the test compares with this snapshot and not
    // with a constant.
    const uint32 firstRefs = inst.app.refs.load();

    EXPECT_EQ(inst.component->initialize(c.secondWithContext ? &second : nullptr), kResultFalse);
    // The same refusal is expected through the controller pointer, since component and controller
    // share one initialized state.
    EXPECT_EQ(inst.controller->initialize(c.secondWithContext ? &second : nullptr), kResultFalse);
    expectDeclaredOnce(inst);
    EXPECT_EQ(second.nameAsked, 0);
    EXPECT_EQ(second.refs.load(), 1u);
    EXPECT_EQ(inst.app.nameAsked, namesAsked);
    EXPECT_EQ(inst.app.refs.load(), firstRefs);
    EXPECT_EQ(inst.controller->getParamNormalized(0), 0.3);

    ASSERT_EQ(inst.component->terminate(), kResultOk);
    EXPECT_EQ(inst.app.refs.load(), 1u);
    // The context refused before is now accepted, and its name is asked for once if it was given
    // at all.
    EXPECT_EQ(inst.component->initialize(c.secondWithContext ? &second : nullptr), kResultOk);
    expectDeclaredOnce(inst);
    EXPECT_EQ(second.nameAsked, c.secondWithContext ? 1 : 0);
    inst.component->terminate();
    EXPECT_EQ(second.refs.load(), 1u);
  }
}

TEST(AdapterParameters, TheSeventeenInHostOrder)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  // Rows are in index order, which is not id order: index 0 and 1 are the host-side pair, and from
  // index 2 on the id is the index minus 2. Two rows share the title "Bypass", so only the id
  // tells them apart. The defaults are normalised: a gain of 0 dB is (0 + 60) / 80 = 0.75, and 250
  // Hz in the range 50 to 5000 is 200 / 4950 raised to 1 / 3.5.
  struct Row
  {
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    double defaultNormalized;
    int32 flags;
  } rows[] = {
    {kPresetId, "Preset", "", 1, 0, 0x8000},
    {kBypassId, "Bypass", "", 1, 0, 0x10009},
    {0, "Gain Low", "dB", 0, 0.75, 1},
    {1, "Gain Mid", "dB", 0, 0.75, 1},
    {2, "Gain High", "dB", 0, 0.75, 1},
    {3, "Low On", "", 1, 1, 9},
    {4, "Mid On", "", 1, 1, 9},
    {5, "High On", "", 1, 1, 9},
    {6, "Low Out", "", 3, 0, 9},
    {7, "Mid Out", "", 3, 0, 9},
    {8, "High Out", "", 3, 0, 9},
    {9, "LowSlope", "", 1, 0, 9},
    {10, "HighSlope", "", 1, 0, 9},
    {11, "Low Freq", "Hz", 0, std::pow(200.0 / 4950, 1 / 3.5), 1},
    {12, "High Freq", "Hz", 0, std::pow(2300.0 / 17800, 1 / 3.5), 1},
    {13, "Dry/Wet", "%", 0, 1, 1},
    {14, "Bypass", "", 1, 0, 9},
  };
  ASSERT_EQ(inst.controller->getParameterCount(), 17);
  for (int32 i = 0; i < 17; ++i)
  {
    ParameterInfo info;
    ASSERT_EQ(inst.controller->getParameterInfo(i, info), kResultOk);
    SCOPED_TRACE(rows[i].title);
    EXPECT_EQ(info.id, rows[i].id);
    EXPECT_EQ(Title(info), rows[i].title);
    EXPECT_EQ(host::Utf8(info.units), rows[i].units);
    EXPECT_EQ(host::Utf8(info.shortTitle), "");
    EXPECT_EQ(info.stepCount, rows[i].stepCount);
    // The frequency defaults go through a power function, so they are compared with a tiny
    // tolerance, while the discrete fields must match exactly.
    EXPECT_NEAR(info.defaultNormalizedValue, rows[i].defaultNormalized, 1e-15);
    EXPECT_EQ(info.flags, rows[i].flags);
    EXPECT_EQ(info.unitId, 0);
  }
  ParameterInfo info;
  // With 17 parameters the last valid index is 16. The index just past it and a negative one are
  // both refused.
  EXPECT_EQ(inst.controller->getParameterInfo(17, info), kResultFalse);
  EXPECT_EQ(inst.controller->getParameterInfo(-1, info), kResultFalse);
  inst.component->terminate();
}

TEST(AdapterParameters, DefaultsSetBackLeaveTheDeclaredDefaults)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  // Starts at index 2 to leave out the host-side pair, because setting the preset parameter is
  // refused and would fail the assertion below.
  for (int32 i = 2; i < 17; ++i)
  {
    ParameterInfo info;
    inst.controller->getParameterInfo(i, info);
    ASSERT_EQ(inst.controller->setParamNormalized(info.id, info.defaultNormalizedValue), kResultOk);
    EXPECT_NEAR(inst.controller->getParamNormalized(info.id), info.defaultNormalizedValue, 1e-12) << info.id;
  }
  // Setting rounds to whole hertz, so this shows that the defaults are themselves whole values,
  // 250 and 2500 Hz, and lose nothing when a host writes them back.
  EXPECT_NEAR(inst.controller->normalizedParamToPlain(11, inst.controller->getParamNormalized(11)), 250.0, 1e-9);
  EXPECT_NEAR(inst.controller->normalizedParamToPlain(12, inst.controller->getParamNormalized(12)), 2500.0, 1e-9);
  inst.component->terminate();
}

TEST(AdapterParameters, ConversionsAndTexts)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IEditController* ec = inst.controller;
  // Formats a normalised value without setting it, so the current value of the parameter plays no
  // part in the text.
  auto text = [&](ParamID id, double n) {
    String128 s = {};
    EXPECT_EQ(ec->getParamStringByValue(id, n, s), kResultOk) << id << " " << n;
    return host::Utf8(s);
  };
  auto parse = [&](ParamID id, const char* t, double* n) {
    String128 s = {};
    toString128(s, t);
    return ec->getParamValueByString(id, s, *n);
  };

  // Setting rounds; the text truncates.
  ASSERT_EQ(ec->setParamNormalized(11, 0.5), kResultOk);
  // Worked through: 0.5 to the power 3.5 is about 0.0884, times 4950 plus 50 gives about 487.5 Hz.
  // Setting stores 488, which normalises to about 0.50016, so the host reads back a slightly
  // different number from the one it sent.
  EXPECT_NEAR(ec->getParamNormalized(11), std::pow((488.0 - 50) / 4950, 1 / 3.5), 1e-12);
  EXPECT_NEAR(ec->getParamNormalized(11), 0.50016, 5e-6);
  EXPECT_EQ(text(11, 0.5), "487");
  // The same split on a switch: 0.7 truncates to 0 and shows "off", while setting 0.7 rounds to 1
  // and turns the switch on.
  EXPECT_EQ(text(3, 0.7), "off");
  EXPECT_EQ(ec->setParamNormalized(3, 0.7), kResultOk);
  EXPECT_EQ(ec->getParamNormalized(3), 1.0);
  EXPECT_EQ(text(0, 0.75), "0.0");
  EXPECT_EQ(text(13, 0.5), "50");

  EXPECT_NEAR(ec->normalizedParamToPlain(12, 0.5), 200 + 17800 * std::pow(0.5, 3.5), 1e-9);
  EXPECT_NEAR(ec->normalizedParamToPlain(12, 0.5), 1773.3, 0.05);
  // The value 4321.5 has a fraction on purpose: the bare conversions do not round to whole hertz,
  // as setting does. The tolerance grows with the value.
  for (double p : {50.0, 51.0, 250.0, 488.0, 4321.5, 5000.0})
    EXPECT_NEAR(ec->normalizedParamToPlain(11, ec->plainParamToNormalized(11, p)), p, 1e-9 * p);
  // 10 Hz lies below the range and 1e6 Hz above it, so they land exactly on the ends.
  EXPECT_EQ(ec->plainParamToNormalized(11, 10.0), 0.0);
  EXPECT_EQ(ec->plainParamToNormalized(11, 1e6), 1.0);

  double n = -1;
  EXPECT_EQ(parse(11, "250", &n), kResultOk);
  EXPECT_NEAR(n, 0.39979, 5e-6);
  EXPECT_EQ(parse(0, "gain -12,5 dB", &n), kResultOk);  // skips to the number, comma as point
  // The text means -12.5 dB, and (-12.5 + 60) / 80 gives 0.59375.
  EXPECT_DOUBLE_EQ(n, (-12.5 + 60) / 80);
  EXPECT_EQ(parse(0, "+99", &n), kResultOk);
  EXPECT_EQ(n, 1.0);  // clamped
  EXPECT_EQ(parse(0, "loud", &n), kResultFalse);
  EXPECT_EQ(parse(3, "on", &n), kResultOk);
  EXPECT_EQ(n, 1.0);
  EXPECT_EQ(parse(3, "off", &n), kResultOk);
  EXPECT_EQ(n, 0.0);
  // The entry names are matched with their case, so "On" is no entry and is refused.
  EXPECT_EQ(parse(3, "On", &n), kResultFalse);
  inst.component->terminate();
}

// Every value a continuous parameter can show, typed as it shows, reads back as typed, and the
// normalised value the host gets stands for that value (the setting rounds it to the typed one).
TEST(AdapterParameters, TypedTextReadsBackAsTyped)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IEditController* ec = inst.controller;
  // Whole steps are counted, not decibels, so that the loop stays exact: -600 to 200 with one
  // decimal stands for -60.0 to 20.0 dB. Adding 0.1 again and again would drift.
  struct Range
  {
    ParamID id;
    int from, to;  // in display steps
    int decimals;
  } ranges[] = {
    {0, -600, 200, 1}, {1, -600, 200, 1},   {2, -600, 200, 1},  // every 0.1 dB
    {11, 50, 5000, 0}, {12, 200, 18000, 0},                     // every Hz
    {13, 0, 100, 0},                                            // every %
  };
  // Goes from text to the normalised value and back to text, without setting the parameter. Since
  // the text truncates, a normalised value even slightly too low would show the step below. The
  // helper returns a string, so it can use only the EXPECT macros.
  auto readBack = [&](ParamID id, const std::string& typed, double* n) {
    String128 s = {};
    toString128(s, typed.c_str());
    EXPECT_EQ(ec->getParamValueByString(id, s, *n), kResultOk) << typed;
    String128 shown = {};
    EXPECT_EQ(ec->getParamStringByValue(id, *n, shown), kResultOk);
    return host::Utf8(shown);
  };
  for (const Range& r : ranges)
  {
    int wrong = 0;
    for (int step = r.from; step <= r.to; ++step)
    {
      char typed[32];
      // The sign is written on its own because integer division loses it near zero: step -5 gives
      // 0 and 5, which must read "-0.5".
      if (r.decimals)
        std::snprintf(typed, sizeof(typed), "%s%d.%d", step < 0 ? "-" : "", std::abs(step) / 10, std::abs(step) % 10);
      else
        std::snprintf(typed, sizeof(typed), "%d", step);
      const double value = r.decimals ? step / 10.0 : step;
      double n = -1;
      const std::string shown = readBack(r.id, typed, &n);
      const double plain = ec->normalizedParamToPlain(r.id, n);
      const bool ok = shown == typed && n >= 0 && n <= 1 && std::abs(plain - value) < 1e-6;
      // At most five failures are printed for a range, but all are counted, so one broken
      // conversion does not flood the log with thousands of lines.
      if (!ok && ++wrong <= 5)
        ADD_FAILURE() << "id " << r.id << ": typed " << typed << ", shows " << shown << ", plain " << plain;
    }
    EXPECT_EQ(wrong, 0) << "id " << r.id;
  }

  // What a user types around the number, and numbers beyond the range.
  struct Typing
  {
    ParamID id;
    const char* typed;
    const char* shown;
  } typings[] = {
    {11, "2603 Hz", "2603"}, {11, "Low 2603", "2603"}, {0, "-6,3 dB", "-6.3"}, {13, "57 %", "57"},
    {11, "10", "50"},        {12, "99999", "18000"},   {0, "-80", "-60.0"},    {13, "-3", "0"},
  };
  for (const Typing& t : typings)
  {
    double n = -1;
    EXPECT_EQ(readBack(t.id, t.typed, &n), t.shown) << t.typed;
  }
  inst.component->terminate();
}

TEST(AdapterParameters, EnumerationsStepLikeTheirRounding)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IEditController* ec = inst.controller;
  // The cases sit on both sides of the rounding border. Id 6 has three steps: 0.16 * 3 = 0.48
  // rounds to 0, 0.17 * 3 = 0.51 to 1, and 0.5 * 3 = 1.5 goes up to 2. Unlike the switches and
  // frequencies, the text of these parameters rounds too.
  struct Case
  {
    ParamID id;
    double normalized, plain;
    const char* text;
  } cases[] = {
    {6, 0.0, 0, "0"}, {6, 0.16, 0, "0"}, {6, 0.17, 1, "1"}, {6, 0.5, 2, "2"},  {6, 2.0 / 3, 2, "2"},
    {6, 1.0, 3, "3"}, {9, 0.49, 0, "0"}, {9, 0.5, 1, "1"},  {10, 1.0, 1, "1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.normalized));
    EXPECT_EQ(ec->normalizedParamToPlain(c.id, c.normalized), c.plain);
    String128 s = {};
    ASSERT_EQ(ec->getParamStringByValue(c.id, c.normalized, s), kResultOk);
    EXPECT_EQ(host::Utf8(s), c.text);
    ASSERT_EQ(ec->setParamNormalized(c.id, c.normalized), kResultOk);
    EXPECT_DOUBLE_EQ(ec->normalizedParamToPlain(c.id, ec->getParamNormalized(c.id)), c.plain);
    double back = -1;
    // The text just produced is parsed again, so what the host is shown must also be accepted as
    // input and lead to the same step.
    ASSERT_EQ(ec->getParamValueByString(c.id, s, back), kResultOk);
    EXPECT_EQ(ec->normalizedParamToPlain(c.id, back), c.plain);
  }
  String128 s = {};
  double n = 0;
  toString128(s, "4");
  // Enumerations refuse what is not one of their steps: 4 is past the last step 3, and 1.5 lies
  // between two. They do not clamp as the continuous parameters do.
  EXPECT_EQ(ec->getParamValueByString(6, s, n), kResultFalse);
  toString128(s, "1.5");
  EXPECT_EQ(ec->getParamValueByString(6, s, n), kResultFalse);
  inst.component->terminate();
}

TEST(AdapterParameters, HostSideParametersAndUnknownIds)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IEditController* ec = inst.controller;
  String128 s = {};
  double n = 0;

  EXPECT_EQ(ec->setParamNormalized(kBypassId, 0.49), kResultOk);
  EXPECT_EQ(ec->getParamNormalized(kBypassId), 0.0);
  EXPECT_EQ(ec->setParamNormalized(kBypassId, 0.5), kResultOk);
  EXPECT_EQ(ec->getParamNormalized(kBypassId), 1.0);
  ASSERT_EQ(ec->getParamStringByValue(kBypassId, 0.7, s), kResultOk);
  EXPECT_EQ(host::Utf8(s), "on");
  EXPECT_EQ(ec->normalizedParamToPlain(kBypassId, 0.7), 1.0);
  // Only setting snaps the bypass to 0 or 1. The conversion from plain keeps 0.3 as it is.
  EXPECT_EQ(ec->plainParamToNormalized(kBypassId, 0.3), 0.3);
  toString128(s, "off");
  EXPECT_EQ(ec->getParamValueByString(kBypassId, s, n), kResultOk);
  EXPECT_EQ(n, 0.0);

  // The preset parameter cannot be set and stays at 0, yet its conversions and its parsing still
  // answer.
  EXPECT_EQ(ec->setParamNormalized(kPresetId, 0.5), kResultFalse);
  EXPECT_EQ(ec->getParamNormalized(kPresetId), 0.0);
  EXPECT_EQ(ec->getParamStringByValue(kPresetId, 0.5, s), kResultFalse);
  EXPECT_EQ(ec->normalizedParamToPlain(kPresetId, 0.25), 0.25);
  toString128(s, "x 3");
  EXPECT_EQ(ec->getParamValueByString(kPresetId, s, n), kResultOk);
  EXPECT_EQ(n, 1.0);  // the top of its one step

  // 15 is the first id past the plug-in's last one, 14. For unknown ids the calls with a result
  // code refuse, the value reads as 0, and the two conversions hand an in-range number back
  // unchanged.
  for (ParamID id : {15u, 16u, 0xFFFFFFFFu, 0x12345678u})
  {
    EXPECT_EQ(ec->setParamNormalized(id, 0.5), kResultFalse);
    EXPECT_EQ(ec->getParamNormalized(id), 0.0);
    EXPECT_EQ(ec->getParamStringByValue(id, 0.5, s), kResultFalse);
    EXPECT_EQ(ec->normalizedParamToPlain(id, 0.5), 0.5);
    EXPECT_EQ(ec->plainParamToNormalized(id, 0.5), 0.5);
    toString128(s, "1");
    EXPECT_EQ(ec->getParamValueByString(id, s, n), kResultFalse);
  }
  inst.component->terminate();
}

// Plain values and texts from the host, in range or not, numbers or not: what comes back as a
// normalised value is always within 0..1, and for the host-side parameters it follows their
// declared ranges ("Preset": 0 to its step count, "Bypass": the entry index 0 or 1).
TEST(AdapterParameters, EveryIdConvertsIntoTheNormalisedRange)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IEditController* ec = inst.controller;
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // Both comparisons are false for NaN, so NaN passes through here unchanged. That is why the rows
  // carry a separate expected value for it.
  auto clamp01 = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
  // Returns a function that outlives this call, so the limits and the clamp are captured by value.
  // References to lo and hi would dangle.
  auto linear = [=](double lo, double hi) { return [=](double p) { return clamp01((p - lo) / (hi - lo)); }; };
  struct Row
  {
    const char* what;
    ParamID id;
    std::function<double(double)> normalised;  // the mathematics of the declared range
    double forNaN;                             // the declared default
  };
  const Row rows[] = {
    {"Preset", kPresetId, linear(0, 1), 0},
    {"host Bypass", kBypassId, linear(0, 1), 0},
    {"Gain Low", 0, linear(-60, 20), 0.75},
    {"Low On", 3, linear(0, 1), 1},
    {"Low Out", 6, linear(0, 3), 0},
    {"Low Freq", 11, [=](double p) { return std::pow(linear(50, 5000)(p), 1 / 3.5); }, std::pow(200.0 / 4950, 1 / 3.5)},
    {"an id without a parameter", 0x12345678, linear(0, 1), 0},
  };
  const double plains[] = {-100000, -6, -1, 0, 0.25, 0.5, 1, 2, 22, 250, 1e308, -1e308, inf, -inf, nan};
  for (const Row& row : rows)
    for (double plain : plains)
    {
      SCOPED_TRACE(std::string(row.what) + " from plain " + std::to_string(plain));
      const double n = ec->plainParamToNormalized(row.id, plain);
      // Written as a positive condition so that NaN fails it too, and asserted first because the
      // comparison below says nothing about the range.
      ASSERT_TRUE(n >= 0.0 && n <= 1.0) << n;
      EXPECT_NEAR(n, std::isnan(plain) ? row.forNaN : row.normalised(plain), 1e-12);
    }

  // Typed numbers: the host-side "Bypass" takes only its entries, "Preset" and the plug-in's ranges clamp.
  const std::string manyDigits(400, '9');  // beyond a double
  // Texts with a number outside the range give 0 or 1, as "22" does for a gain that ends at 20 dB,
  // while -6 dB gives 54 / 80 = 0.675. The host-side bypass refuses even "1", since it matches
  // only its entry names, and the enumeration with id 6 refuses "22".
  struct Typed
  {
    ParamID id;
    std::string text;
    tresult result;
    double normalised;
  } typed[] = {
    {kPresetId, "22", kResultOk, 1},
    {kPresetId, "-6", kResultOk, 0},
    {kPresetId, "0", kResultOk, 0},
    {kPresetId, "1", kResultOk, 1},
    {kPresetId, "0.5", kResultOk, 0.5},
    {kPresetId, manyDigits, kResultOk, 1},
    {kPresetId, "-" + manyDigits, kResultOk, 0},
    {kPresetId, "nan", kResultFalse, 0},
    {kPresetId, "inf", kResultFalse, 0},
    {kBypassId, "1", kResultFalse, 0},
    {kBypassId, "on", kResultOk, 1},
    {kBypassId, "nan", kResultFalse, 0},
    {0, "22", kResultOk, 1},
    {0, "-6", kResultOk, 54.0 / 80},
    {0, manyDigits, kResultOk, 1},
    {0, "-" + manyDigits, kResultOk, 0},
    {0, "inf", kResultFalse, 0},
    {11, "-" + manyDigits, kResultOk, 0},
    {11, manyDigits, kResultOk, 1},
    {6, "22", kResultFalse, 0},
  };
  for (const Typed& t : typed)
  {
    SCOPED_TRACE(std::to_string(t.id) + " from text " + t.text.substr(0, 12));
    String128 s = {};
    toString128(s, t.text.c_str());
    double n = -1;
    ASSERT_EQ(ec->getParamValueByString(t.id, s, n), t.result);
    // The output value is checked only on success; nothing is demanded of it after a refusal.
    if (t.result == kResultOk)
    {
      EXPECT_NEAR(n, t.normalised, 1e-12);
    }
  }

  // Normalised values that are not numbers count as 0 on the way to plain values.
  for (const Row& row : rows)
  {
    if (row.id == 0x12345678) continue;  // no range to map onto
    SCOPED_TRACE(row.what);
    // NaN never equals itself, so this comparison also proves that no NaN comes out.
    EXPECT_EQ(ec->normalizedParamToPlain(row.id, nan), ec->normalizedParamToPlain(row.id, 0.0));
    EXPECT_EQ(ec->normalizedParamToPlain(row.id, inf), ec->normalizedParamToPlain(row.id, 1.0));
    EXPECT_EQ(ec->normalizedParamToPlain(row.id, -inf), ec->normalizedParamToPlain(row.id, 0.0));
  }
  inst.component->terminate();
}

TEST(AdapterParameters, NonsenseValuesNeverLeaveTheRange)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IEditController* ec = inst.controller;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (ParamID id = 0; id < 15; ++id)
  {
    // NaN is refused with an error code, while finite values out of range are accepted and land on
    // the nearest end. Either way the stored value stays within 0 to 1.
    EXPECT_EQ(ec->setParamNormalized(id, nan), kInvalidArgument) << id;
    for (double v : {-0.5, 1.5, -1e300, 1e300})
    {
      ASSERT_EQ(ec->setParamNormalized(id, v), kResultOk);
      double n = ec->getParamNormalized(id);
      EXPECT_TRUE(n >= 0.0 && n <= 1.0) << id << " " << v;
      EXPECT_EQ(n, v < 0 ? 0.0 : 1.0) << id << " " << v;
    }
  }
  String128 s = {};
  EXPECT_EQ(ec->getParamStringByValue(11, nan, s), kInvalidArgument);
  EXPECT_EQ(ec->getParamStringByValue(11, 0.5, nullptr), kInvalidArgument);
  double n = 0;
  EXPECT_EQ(ec->getParamValueByString(11, nullptr, n), kInvalidArgument);
  inst.component->terminate();
}

TEST(AdapterUnits, OneRootUnitAndAnUnlistedProgramList)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IUnitInfo* u = inst.units;
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getUnitCount(), 1);
  UnitInfo info;
  ASSERT_EQ(u->getUnitInfo(0, info), kResultOk);
  EXPECT_EQ(info.id, 0);
  EXPECT_EQ(info.parentUnitId, -1);
  EXPECT_EQ(host::Utf8(info.name), "Root Unit");
  EXPECT_EQ(info.programListId, -1);
  EXPECT_EQ(u->getUnitInfo(1, info), kResultFalse);
  // The count says there is no program list, yet asking for index 0 succeeds. Both answers are
  // fixed here, so a change to one must not quietly alter the other.
  EXPECT_EQ(u->getProgramListCount(), 0);
  ProgramListInfo list;
  ASSERT_EQ(u->getProgramListInfo(0, list), kResultOk);
  // Parameter ids are unsigned and list ids are signed, hence the cast; the list shares its id
  // with the preset parameter.
  EXPECT_EQ(list.id, static_cast<ProgramListID>(kPresetId));
  EXPECT_EQ(host::Utf8(list.name), "Factory Presets");
  EXPECT_EQ(list.programCount, 1);
  EXPECT_EQ(u->getProgramListInfo(1, list), kResultFalse);
  String128 name = {};
  ASSERT_EQ(u->getProgramName(kPresetId, 0, name), kResultOk);
  EXPECT_EQ(host::Utf8(name), "-");
  // Index 5 is past the single program but still succeeds, with an empty name. The buffer held "-"
  // from the call before, so the empty text shows that it was overwritten. A wrong list id, in
  // contrast, is refused.
  ASSERT_EQ(u->getProgramName(kPresetId, 5, name), kResultOk);
  EXPECT_EQ(host::Utf8(name), "");
  EXPECT_EQ(u->getProgramName(1, 0, name), kResultFalse);
  EXPECT_EQ(u->getSelectedUnit(), 0);
  EXPECT_EQ(u->selectUnit(0), kNotImplemented);
  EXPECT_EQ(u->hasProgramPitchNames(kPresetId, 0), kNotImplemented);

  void* ec2 = nullptr;
  ASSERT_EQ(inst.component->queryInterface(IEditController2::iid, &ec2), kResultOk);
  auto* controller2 = static_cast<IEditController2*>(ec2);
  EXPECT_EQ(controller2->setKnobMode(kLinearMode), kResultOk);
  EXPECT_EQ(controller2->openHelp(false), kResultFalse);
  EXPECT_EQ(controller2->openAboutBox(false), kResultFalse);
  // Gives back the reference that the query above took.
  controller2->release();
  inst.component->terminate();
}

TEST(AdapterViews, EditorGivesANewViewEachCallAndOtherNamesNone)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  IPlugView* first = inst.controller->createView("editor");
  IPlugView* second = inst.controller->createView("editor");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two live views must be separate objects, since the caller owns each one and releases it on its
  // own.
  EXPECT_NE(first, second);
  // The name is matched whole and with its case, and a null name is answered with no view.
  EXPECT_EQ(inst.controller->createView("Editor"), nullptr);
  EXPECT_EQ(inst.controller->createView("editor2"), nullptr);
  EXPECT_EQ(inst.controller->createView(nullptr), nullptr);

  EXPECT_EQ(first->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(first->isPlatformTypeSupported("HWND"), kResultFalse);
  ViewRect size = {};
  ASSERT_EQ(first->getSize(&size), kResultOk);
  EXPECT_EQ(size.right - size.left, 560);
  EXPECT_EQ(size.bottom - size.top, 285);
  EXPECT_EQ(first->canResize(), kResultFalse);
  // A parent of a type this build has no window for: no window, yet success.
  EXPECT_EQ(first->attached(nullptr, "NSView"), kResultOk);
  EXPECT_EQ(first->removed(), kResultOk);
  // A returned count of 0 shows that the caller held the last reference, so neither the controller
  // nor the attach and remove calls kept one behind.
  EXPECT_EQ(first->release(), 0u);
  EXPECT_EQ(second->release(), 0u);
  inst.component->terminate();
}
