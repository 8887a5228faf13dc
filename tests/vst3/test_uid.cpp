// Interface and class ids byte for byte, both layouts on every build; the
// constants a host reads as numbers.

#include "../common/HostObjects.h"
#include "vst3/vst3.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using host::hex;

namespace
{
// Holds one id in independent spellings: as four words, and as the hex text of its bytes in each
// layout. The byte texts are written out rather than computed, so an error in the conversion code
// cannot hide in the expected values.
struct IdRow
{
  const char* name;
  uint32 w1, w2, w3, w4;
  // The first word is stored in reverse byte order, the second as two 16-bit halves each reversed,
  // and the last two words unchanged. For IPluginBase, 22888DDB becomes DB8D8822 and 156E45AE
  // becomes 6E15AE45.
  const char* com;    // 16 bytes as Windows lays them out
  const char* plain;  // 16 bytes as Linux and macOS lay them out
  const int8* iid;    // the declared id, or null for interfaces we do not declare
};

// The reference table of interface ids, as published for both layouts.
const IdRow kIds[] = {
  {"FUnknown", 0x00000000, 0x00000000, 0xC0000000, 0x00000046, "0000000000000000C000000000000046",
   "0000000000000000C000000000000046", FUnknown::iid},
  {"IPluginBase", 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625, "DB8D88226E15AE458358B34808190625",
   "22888DDB156E45AE8358B34808190625", IPluginBase::iid},
  {"IPluginFactory", 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F, "1C814D7A11521F4AAED9D2EE0B43BF9F",
   "7A4D811C52114A1FAED9D2EE0B43BF9F", IPluginFactory::iid},
  {"IPluginFactory2", 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB, "50B607004BF20B4CA464EDB9F00B2ABB",
   "0007B650F24B4C0BA464EDB9F00B2ABB", IPluginFactory2::iid},
  {"IPluginFactory3", 0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931, "ABA2554523C1574E9B12291036878931",
   "4555A2ABC1234E579B12291036878931", IPluginFactory3::iid},
  {"Vst::IComponent", 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802, "31FF31E8D5F20143928EBBEE25697802",
   "E831FF31F2D54301928EBBEE25697802", Vst::IComponent::iid},
  {"Vst::IAudioProcessor", 0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D, "993F0442DAB73C45A569E79D9AAEC33D",
   "42043F99B7DA453CA569E79D9AAEC33D", Vst::IAudioProcessor::iid},
  {"Vst::IAudioPresentationLatency", 0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6, "78CE9E307DEBAE4F8B2225D909FD08B6",
   "309ECE78EB7D4FAE8B2225D909FD08B6", Vst::IAudioPresentationLatency::iid},
  {"Vst::IProcessContextRequirements", 0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0,
   "0343652A76EF3D4E95B5FE83730EF6D0", "2A654303EF764E3D95B5FE83730EF6D0", Vst::IProcessContextRequirements::iid},
  {"Vst::IEditController", 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E, "E3BBD7DC42778D44A874AACC979C759E",
   "DCD7BBE37742448DA874AACC979C759E", Vst::IEditController::iid},
  {"Vst::IEditController2", 0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038, "59FE4E7F20F36749AC27A3AEAFB63038",
   "7F4EFE59F3204967AC27A3AEAFB63038", Vst::IEditController2::iid},
  {"Vst::IUnitInfo", 0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1, "B5D64B3D3A91D24FA886E768A5EB92C1",
   "3D4BD6B5913A4FD2A886E768A5EB92C1", Vst::IUnitInfo::iid},
  {"Vst::IConnectionPoint", 0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1, "6F15A4706E6E2640989148BFAA60D8D1",
   "70A4156F6E6E4026989148BFAA60D8D1", Vst::IConnectionPoint::iid},
  {"Vst::IMessage", 0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613, "3B036F93C0C6DB47BB0882F813C1E613",
   "936F033BC6C047DBBB0882F813C1E613", Vst::IMessage::iid},
  {"Vst::IAttributeList", 0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4, "EB0A5F1E7FCC3345A254401138AD5EE4",
   "1E5F0AEBCC7F4533A254401138AD5EE4", Vst::IAttributeList::iid},
  {"Vst::IComponentHandler", 0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6, "A3BEA093D00BDB458E890B0CC1E46AC6",
   "93A0BEA30BD045DB8E890B0CC1E46AC6", Vst::IComponentHandler::iid},
  {"Vst::IComponentHandler2", 0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC, "B3B440F060A3EC45ABCDC045B4D5A2CC",
   "F040B4B3A36045ECABCDC045B4D5A2CC", Vst::IComponentHandler2::iid},
  {"Vst::IComponentHandler3", 0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB, "1716F1696BD20D40A4B6B9647B6EBBAB",
   "69F11617D26B400DA4B6B9647B6EBBAB", Vst::IComponentHandler3::iid},
  {"Vst::IContextMenu", 0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D, "63C8932E9C0C884597DBECF5AD17817D",
   "2E93C8630C9C458897DBECF5AD17817D", Vst::IContextMenu::iid},
  {"Vst::IContextMenuTarget", 0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D, "752EDF3CD3854441BF86D36BD7C4894D",
   "3CDF2E7585D34144BF86D36BD7C4894D", Vst::IContextMenuTarget::iid},
  {"IPlugView", 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29, "0725C35B60D0EA49A6151B522B755B29",
   "5BC32507D06049EAA6151B522B755B29", IPlugView::iid},
  {"IPlugFrame", 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3, "01AF7F36A9AF93468D4DA2A0ED0882A3",
   "367FAF01AFA946938D4DA2A0ED0882A3", IPlugFrame::iid},
  {"IPlugViewContentScaleSupport", 0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F, "9096ED65C48A25458AADEF7A72EA703F",
   "65ED96908AC445258AADEF7A72EA703F", IPlugViewContentScaleSupport::iid},
  {"IBStream", 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B, "A26EBFC3993052479B6BF9901EE33E9B",
   "C3BF6EA2309947529B6BF9901EE33E9B", IBStream::iid},
  {"ISizeableStream", 0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F, "9E54F9042FE06E4E87E86A8747F4E17F",
   "04F9549EE02F4E6E87E86A8747F4E17F", ISizeableStream::iid},
  {"Vst::IHostApplication", 0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5, "CC95E5582DDB69498B6AAF8C36A664E5",
   "58E595CCDB2D49698B6AAF8C36A664E5", Vst::IHostApplication::iid},
  {"Vst::IParameterChanges", 0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D, "639677A4B60B564AB44384A8466FEB9D",
   "A47796630BB64A56B44384A8466FEB9D", Vst::IParameterChanges::iid},
  {"Vst::IParamValueQueue", 0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA, "183A260107ED6F4F98C9D3564686F9BA",
   "01263A18ED074F6F98C9D3564686F9BA", Vst::IParamValueQueue::iid},
  {"Vst::IEventList", 0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44, "14422C3A6334FE49B2C4F397B9695A44",
   "3A2C4214346349FEB2C4F397B9695A44", Vst::IEventList::iid},
  {"IDependent", 0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E, "AE7A2BF572DE6D418AF18ACE9DD7BD5E",
   "F52B7AAEDE72416D8AF18ACE9DD7BD5E", IDependent::iid},
  {"IUpdateHandler", 0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37, "566D24F55486604DB026AFB57B697B37",
   "F5246D5686544D60B026AFB57B697B37", IUpdateHandler::iid},
  {"Linux::IRunLoop", 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389, "6653C31876971A4F9C5B83857A871389",
   "18C3536697764F1A9C5B83857A871389", Linux::IRunLoop::iid},
  {"Linux::IEventHandler", 0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983, "C9651E56A0136F49813A2C35654D7983",
   "561E65C913A0496F813A2C35654D7983", Linux::IEventHandler::iid},
  {"Linux::ITimerHandler", 0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9, "4FD9BD1042417447821FAD8FECA72CA9",
   "10BDD94F41424774821FAD8FECA72CA9", Linux::ITimerHandler::iid},
  {"Vst::IPlugInterfaceSupport", 0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA, "9E8BB54FAA9E0F4EAB361C1CCCB56FEA",
   "4FB58B9E9EAA4E0FAB361C1CCCB56FEA", nullptr},
  {"Vst::IMidiMapping", 0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5, "F7F90FDFB7496946B63AB7327ADBF5E5",
   "DF0FF9F749B74669B63AB7327ADBF5E5", nullptr},
  {"Vst::IUnitHandler", 0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56, "F847514B54466B488DAB30BA163A3C56",
   "4B5147F84654486B8DAB30BA163A3C56", nullptr},
  {"Vst::IUnitHandler2", 0xF89F8CDF, 0x699E4BA5, 0x96AAC9A4, 0x81452B01, "DF8C9FF89E69A54B96AAC9A481452B01",
   "F89F8CDF699E4BA596AAC9A481452B01", nullptr},
  {"Vst::IProgramListData", 0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF, "1FB08386357B704FA2651DEC353AF4FF",
   "8683B01F7B354F70A2651DEC353AF4FF", nullptr},
  {"Vst::IUnitData", 0x6C389611, 0xD391455D, 0xB870B833, 0x94A0EFDD, "1196386C91D35D45B870B83394A0EFDD",
   "6C389611D391455DB870B83394A0EFDD", nullptr},
  {"Vst::IComponentHandlerBusActivation", 0x067D02C1, 0x5B4E274D, 0xA92D90FD, 0x6EAF7240,
   "C1027D064E5B4D27A92D90FD6EAF7240", "067D02C15B4E274DA92D90FD6EAF7240", nullptr},
  {"Vst::IProgress", 0x00C9DC5B, 0x9D904254, 0x91A388C8, 0xB4E91B69, "5BDCC900909D544291A388C8B4E91B69",
   "00C9DC5B9D90425491A388C8B4E91B69", nullptr},
  {"Vst::IEditControllerHostEditing", 0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E,
   "081227C159709840B9DD34B36BB0195E", "C127120870594098B9DD34B36BB0195E", nullptr},
  {"Vst::IParameterFinder", 0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383, "0283610F5D218745A512073C77B9D383",
   "0F618302215D4587A512073C77B9D383", nullptr},
  {"Vst::IStreamAttributes", 0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4, "FC2FCED6AFEF8C4B9E74F1BB12DA44B4",
   "D6CE2FFCEFAF4B8C9E74F1BB12DA44B4", nullptr},
  // The plug-in's class id, words F2AEE70D 00DE4F4E 'Tlvr' 'TvVk'.
  {"TalvorVeskar class", 0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B, "0DE7AEF2DE004E4F546C76725476566B",
   "F2AEE70D00DE4F4E546C76725476566B", nullptr},
};

// Picks the expected text for the layout this build uses, so the tests need no platform switch of
// their own.
const char* buildLayout(const IdRow& row) { return kTUIDLayout == TUIDLayout::kCom ? row.com : row.plain; }
}  // namespace

TEST(InterfaceIds, BothLayoutsMatchTheTable)
{
  for (const IdRow& row : kIds)
  {
    // Adds the interface name to failures inside the loop, which would otherwise show two hex
    // strings with no hint of the row.
    SCOPED_TRACE(row.name);
    // The layout is passed explicitly here and on the next line, so both conversions are checked
    // on any platform, not just the one native to the build.
    const FUID com = FUID::fromWords(row.w1, row.w2, row.w3, row.w4, TUIDLayout::kCom);
    const FUID plain = FUID::fromWords(row.w1, row.w2, row.w3, row.w4, TUIDLayout::kPlain);
    EXPECT_EQ(hex(com.bytes()), row.com);
    EXPECT_EQ(hex(plain.bytes()), row.plain);
    // Leaves the layout argument out: the default has to be the build's own, since ids built from
    // words elsewhere depend on it.
    EXPECT_EQ(hex(FUID::fromWords(row.w1, row.w2, row.w3, row.w4).bytes()), buildLayout(row));
  }
}

TEST(InterfaceIds, DeclaredIdsUseTheBuildLayout)
{
  for (const IdRow& row : kIds)
  {
    // Rows with a null iid have no declared id to compare; their words and bytes are still checked
    // by the table test.
    if (!row.iid) continue;
    SCOPED_TRACE(row.name);
    // Compares the bytes of the declaration itself, which is what queryInterface gets to see,
    // rather than an id rebuilt from the row's words.
    EXPECT_EQ(hex(row.iid), buildLayout(row));
  }
}

TEST(InterfaceIds, EveryDeclaredIdIsDistinct)
{
  // A copied-and-forgotten id would make queryInterface answer the wrong branch.
  const FUID fobject = FUID::fromTUID(FObject::iid);
  for (const IdRow& a : kIds)
  {
    if (!a.iid) continue;
    // FObject has an id of its own that is not in the table, so it is compared separately with
    // each declared id.
    EXPECT_NE(FUID::fromTUID(a.iid), fobject) << a.name;
    for (const IdRow& b : kIds)
    {
      // Rows are told apart by address, not by content. Comparing content would skip exactly the
      // duplicates this test looks for. Each pair is visited in both orders, so a clash is
      // reported twice.
      if (b.iid && &a != &b)
      {
        EXPECT_NE(FUID::fromTUID(a.iid), FUID::fromTUID(b.iid)) << a.name << " " << b.name;
      }
    }
  }
}

TEST(InterfaceIds, FUIDRoundTripsThroughTUID)
{
  const FUID id = FUID::fromWords(0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B);
  // Left unset because toTUID fills all 16 bytes; the comparison with id below would show a
  // partial copy.
  TUID raw;
  id.toTUID(raw);
  EXPECT_EQ(FUID::fromTUID(raw), id);
  EXPECT_TRUE(FUnknownPrivate::iidEqual(raw, id.bytes()));
  // Changes a single bit in the last byte, from 6B to 6A in either layout, as the fourth word is
  // not reordered. The ids must now differ, which shows that the comparison reaches the final
  // byte.
  raw[15] ^= 1;
  EXPECT_FALSE(FUnknownPrivate::iidEqual(raw, id.bytes()));
}

TEST(ResultCodes, ValuesOfThisBuild)
{
  struct Row
  {
    tresult code;
    // Wider than the code itself, because a value such as 0x80004002 is above the positive range
    // of a signed 32-bit integer, while the other column needs -1.
    int64 com;
    int64 plain;
  };
  // kResultOk and kResultTrue are the same value, 0, in both columns, so code cannot tell them
  // apart. The failure codes depend on the build and must be used by name, never as numbers.
  const Row rows[] = {
    {kNoInterface, 0x80004002, -1},
    {kResultOk, 0, 0},
    {kResultTrue, 0, 0},
    {kResultFalse, 1, 1},
    {kInvalidArgument, 0x80070057, 2},
    {kNotImplemented, 0x80004001, 3},
    {kInternalError, 0x80004005, 4},
    {kNotInitialized, 0x8000FFFF, 5},
    {kOutOfMemory, 0x8007000E, 6},
  };
  for (const Row& row : rows)
  {
    // The build setting chooses the whole column, so a build that mixed the two numberings would
    // fail on at least one row.
    const int64 expected = TV_VST3_COM_COMPATIBLE ? row.com : row.plain;
    // Both sides are reduced to their 32 bits, so signed and unsigned spellings compare equal: -1
    // becomes 0xFFFFFFFF, and a negative code with the bits 0x80004002 matches the positive table
    // entry.
    EXPECT_EQ(static_cast<uint32>(row.code), static_cast<uint32>(expected));
  }
}

TEST(Speakers, ArrangementsMatchTheirBitSets)
{
  using namespace Vst::SpeakerArr;
  struct Row
  {
    const char* name;
    Vst::SpeakerArrangement arr;
    // Needs 64 bits: k71Proximity already uses bit 32, and the third-order ambisonic set reaches
    // bit 49.
    uint64 value;
    int32 channels;
  };
  // Each speaker is one bit, so a value is the set of its speakers. Mono has a bit of its own,
  // 0x80000, and is not half of stereo, 0x3. Several sets share a channel count, such as k71Cine
  // and k71Music with 8, so a count alone does not identify an arrangement.
  const Row rows[] = {
    {"kEmpty", kEmpty, 0x0, 0},
    {"kMono", kMono, 0x80000, 1},
    {"kStereo", kStereo, 0x3, 2},
    {"kStereoSurround", kStereoSurround, 0x30, 2},
    {"kStereoTR", kStereoTR, 0x28000, 2},
    {"kStereoBF", kStereoBF, 0x50000000, 2},
    {"k30Music", k30Music, 0x103, 3},
    {"k31Music", k31Music, 0x10B, 4},
    {"k41Music", k41Music, 0x3B, 5},
    {"kCineFront", kCineFront, 0xC7, 5},
    {"k50", k50, 0x37, 5},
    {"k51", k51, 0x3F, 6},
    {"k60Music", k60Music, 0x633, 6},
    {"k70Cine", k70Cine, 0xF7, 7},
    {"k71Cine", k71Cine, 0xFF, 8},
    {"k71Music", k71Music, 0x63F, 8},
    {"k71CineFullRear", k71CineFullRear, 0xC00003F, 8},
    {"k71Proximity", k71Proximity, 0x18000003F, 8},
    {"k71CineTopCenter", k71CineTopCenter, 0x93F, 8},
    {"k71CineCenterHigh", k71CineCenterHigh, 0x213F, 8},
    {"k71CineFrontHigh", k71CineFrontHigh, 0x503F, 8},
    {"k71CineSideHigh", k71CineSideHigh, 0x300003F, 8},
    {"k80Cine", k80Cine, 0x1F7, 8},
    {"k80Music", k80Music, 0x737, 8},
    {"k80Cube", k80Cube, 0x2D033, 8},
    {"k90", k90, 0x2D037, 9},
    {"k91", k91, 0x2D03F, 10},
    {"k70_2", k70_2, 0x3000637, 9},
    {"k71_2", k71_2, 0x300063F, 10},
    {"k70_4", k70_4, 0x2D637, 11},
    {"k71_4", k71_4, 0x2D63F, 12},
    {"kAmbi1stOrderACN", kAmbi1stOrderACN, 0xF00000, 4},
    {"kAmbi2cdOrderACN", kAmbi2cdOrderACN, 0x7C000F00000, 9},
    {"kAmbi3rdOrderACN", kAmbi3rdOrderACN, 0x3FFC000F00000, 16},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.arr, row.value);
    // The channel count equals the number of set bits. For k71_4, 0x2D63F has 1, 3, 2, 2 and 4
    // bits in its hex digits, which gives 12; the empty set gives 0.
    EXPECT_EQ(getChannelCount(row.arr), row.channels);
  }
}

TEST(Constants, FlagValuesAHostReads)
{
  // The expected numbers are written out and not taken from other constants, because a host built
  // separately has these values compiled in. Renumbering one would change its meaning for that
  // host without any compile error here.
  EXPECT_EQ(Vst::ParameterInfo::kCanAutomate, 1);
  EXPECT_EQ(Vst::ParameterInfo::kIsList, 8);
  EXPECT_EQ(Vst::ParameterInfo::kIsProgramChange, 0x8000);
  // The next bit after kIsProgramChange: 0x8000 is bit 15 and this is bit 16, so a parameter can
  // carry both flags at once.
  EXPECT_EQ(Vst::ParameterInfo::kIsBypass, 0x10000);
  EXPECT_EQ(PFactoryInfo::kUnicode, 16);
  EXPECT_EQ(Vst::kSimpleModeSupported, 2);
  // The largest signed 32-bit value, used as a cardinality that sets no practical limit on
  // instances.
  EXPECT_EQ(PClassInfo::kManyInstances, 0x7FFFFFFF);
  // Not a single bit: 10 is 8 plus 2, the group start together with the disabled flag, so the
  // flags must be tested with masks and not by equality.
  EXPECT_EQ(Vst::IContextMenuItem::kIsGroupStart, 10);
  // 17 is 16 plus 1, the group end together with the separator flag.
  EXPECT_EQ(Vst::IContextMenuItem::kIsGroupEnd, 17);
  // 131072 is 1 shifted left by 17.
  EXPECT_EQ(Vst::ProcessContext::kContTimeValid, 131072);
  // All 32 bits set. The u suffix keeps the comparison unsigned, as parameter ids are.
  EXPECT_EQ(Vst::kNoParamId, 0xFFFFFFFFu);
  // Platform types are matched by their text, so the characters themselves are part of the
  // contract and not just the name of the constant.
  EXPECT_STREQ(kPlatformTypeX11EmbedWindowID, "X11EmbedWindowID");
  // The bar separates the main category from the subcategory inside one string, so a host can
  // split it.
  EXPECT_STREQ(Vst::PlugType::kFxEQ, "Fx|EQ");
  EXPECT_STREQ(FObject::getFClassID(), "FObject");
}
