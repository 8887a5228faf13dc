/*
 * Defines the shared vocabulary of the VST interfaces: fixed-width aliases for ids, values and
 * modes, the enums and flag bits that travel through them, category strings, and speaker layouts
 * held as 64-bit masks. Modes and directions are passed as plain int32 aliases, not as the enum
 * types, so a receiver can be given a number outside the enum and has to handle it. Layouts are
 * built in steps: single speaker bits, then pairs, then full arrangements joined with OR.
 * getChannelCount turns such a mask back into a number of channels.
 */
#pragma once
// Scalar types and constants of the VST interfaces.

#include "vst3/abi/vst3platform.h"

namespace Steinberg
{
namespace Vst
{
typedef uint32 ParamID;
// Carries normalized and plain values alike, so the type does not tell which scale a number is on;
// the parameter names of the controller calls do.
typedef double ParamValue;
// Same underlying type as Speaker, so a single speaker is also a valid one-channel arrangement,
// and the compiler will not notice if the two are mixed up.
typedef uint64 SpeakerArrangement;
typedef uint64 Speaker;
typedef float Sample32;
typedef double Sample64;
typedef double SampleRate;
typedef int64 TSamples;
typedef double TQuarterNotes;
typedef int32 MediaType;
typedef int32 BusDirection;
typedef int32 BusType;
typedef int32 IoMode;
// Signed, because -1 is used as a marker for "no unit".
typedef int32 UnitID;
typedef int32 ProgramListID;
typedef int32 KnobMode;
typedef int16 CtrlNumber;
typedef uint32 ColorSpec;
typedef uint32 NoteExpressionTypeID;
typedef double NoteExpressionValue;
typedef const char8* CString;
// As a function parameter this array type decays to a pointer: sizeof then gives the pointer's
// size, and the callee cannot check that 128 units are really there. The 128 include the
// terminator.
typedef TChar String128[128];

enum MediaTypes
{
  kAudio = 0,
  kEvent,
  // A count (2), not a media type; it must stay last to remain correct.
  kNumMediaTypes
};

enum BusDirections
{
  kInput = 0,
  kOutput
};

enum BusTypes
{
  kMain = 0,
  kAux  // side-chain
};

enum IoModes
{
  kSimple = 0,
  kAdvanced,
  kOfflineProcessing
};

enum ProcessModes
{
  kRealtime = 0,
  kPrefetch,
  kOffline
};

enum SymbolicSampleSizes
{
  kSample32 = 0,
  kSample64
};

// PClassInfo2::classFlags
enum ComponentFlags
{
  // Separate bits, so a class can set both: 1 | 2 = 3.
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1
};

// IComponentHandler::restartComponent
enum RestartFlags
{
  // Several changes can be reported in one call by OR-ing the bits, for example kIoChanged |
  // kLatencyChanged = 2 | 8 = 10. Test them with &, not with ==.
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCCAssignmentChanged = 1 << 5,
  kNoteExpressionChanged = 1 << 6,
  kIoTitlesChanged = 1 << 7,
  kPrefetchableSupportChanged = 1 << 8,
  kRoutingInfoChanged = 1 << 9
};

enum KnobModes
{
  kCircularMode = 0,
  kRelativCircularMode,
  kLinearMode
};

constexpr UnitID kRootUnitId = 0;
// Lies outside the real units: the root is 0, so 0 cannot stand for "no parent".
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;
// The highest uint32 value is reserved as a marker, so no real parameter may use it as its id.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;
constexpr uint32 kNoTail = 0;
// A marker, not a length. Check for it before doing arithmetic on a tail, since adding 1 to it
// wraps round to 0.
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// Class categories (PClassInfo::category).
constexpr CString kVstAudioEffectClass = "Audio Module Class";
constexpr CString kVstComponentControllerClass = "Component Controller Class";

// Sub-categories (PClassInfo2::subCategories), joined with "|".
namespace PlugType
{
// Split these strings at "|" only, because a part may contain a space ("Pitch Shift") or a hyphen
// ("Up-Downmix"). The order of the parts matters in a plain comparison: "Fx|Spatial" and
// "Spatial|Fx" are different strings.
constexpr CString kFx = "Fx";
constexpr CString kFxAnalyzer = "Fx|Analyzer";
constexpr CString kFxDelay = "Fx|Delay";
constexpr CString kFxDistortion = "Fx|Distortion";
constexpr CString kFxDynamics = "Fx|Dynamics";
constexpr CString kFxEQ = "Fx|EQ";
constexpr CString kFxFilter = "Fx|Filter";
constexpr CString kFxInstrument = "Fx|Instrument";
constexpr CString kFxInstrumentExternal = "Fx|Instrument|External";
constexpr CString kFxSpatial = "Fx|Spatial";
constexpr CString kFxGenerator = "Fx|Generator";
constexpr CString kFxMastering = "Fx|Mastering";
constexpr CString kFxModulation = "Fx|Modulation";
constexpr CString kFxPitchShift = "Fx|Pitch Shift";
constexpr CString kFxRestoration = "Fx|Restoration";
constexpr CString kFxReverb = "Fx|Reverb";
constexpr CString kFxSurround = "Fx|Surround";
constexpr CString kFxTools = "Fx|Tools";
constexpr CString kFxNetwork = "Fx|Network";
constexpr CString kInstrument = "Instrument";
constexpr CString kInstrumentDrum = "Instrument|Drum";
constexpr CString kInstrumentExternal = "Instrument|External";
constexpr CString kInstrumentPiano = "Instrument|Piano";
constexpr CString kInstrumentSampler = "Instrument|Sampler";
constexpr CString kInstrumentSynth = "Instrument|Synth";
constexpr CString kInstrumentSynthSampler = "Instrument|Synth|Sampler";
constexpr CString kSpatial = "Spatial";
constexpr CString kSpatialFx = "Spatial|Fx";
constexpr CString kOnlyRealTime = "OnlyRT";
constexpr CString kOnlyOfflineProcess = "OnlyOfflineProcess";
constexpr CString kOnlyARA = "OnlyARA";
constexpr CString kNoOfflineProcess = "NoOfflineProcess";
constexpr CString kUpDownMix = "Up-Downmix";
constexpr CString kAnalyzer = "Analyzer";
constexpr CString kAmbisonics = "Ambisonics";
constexpr CString kMono = "Mono";
constexpr CString kStereo = "Stereo";
constexpr CString kSurround = "Surround";
}  // namespace PlugType

namespace ViewType
{
// Compare by content, not by pointer: a host passes its own copy of the text.
constexpr CString kEditor = "editor";
}

// Speakers: bit i of an arrangement; channel i is the i-th set bit from bit 0.
constexpr Speaker kSpeakerL = 1ull << 0;
constexpr Speaker kSpeakerR = 1ull << 1;
constexpr Speaker kSpeakerC = 1ull << 2;
constexpr Speaker kSpeakerLfe = 1ull << 3;
constexpr Speaker kSpeakerLs = 1ull << 4;
constexpr Speaker kSpeakerRs = 1ull << 5;
constexpr Speaker kSpeakerLc = 1ull << 6;
constexpr Speaker kSpeakerRc = 1ull << 7;
constexpr Speaker kSpeakerS = 1ull << 8;
// Second name for the same bit, so OR-ing both into a mask still adds only one channel.
constexpr Speaker kSpeakerCs = kSpeakerS;
constexpr Speaker kSpeakerSl = 1ull << 9;
constexpr Speaker kSpeakerSr = 1ull << 10;
constexpr Speaker kSpeakerTc = 1ull << 11;
constexpr Speaker kSpeakerTfl = 1ull << 12;
constexpr Speaker kSpeakerTfc = 1ull << 13;
constexpr Speaker kSpeakerTfr = 1ull << 14;
constexpr Speaker kSpeakerTrl = 1ull << 15;
constexpr Speaker kSpeakerTrc = 1ull << 16;
constexpr Speaker kSpeakerTrr = 1ull << 17;
constexpr Speaker kSpeakerLfe2 = 1ull << 18;
// Mono has its own bit and is not the centre speaker: kMono and kSpeakerC both count one channel
// but compare unequal.
constexpr Speaker kSpeakerM = 1ull << 19;
constexpr Speaker kSpeakerACN0 = 1ull << 20;
constexpr Speaker kSpeakerACN1 = 1ull << 21;
constexpr Speaker kSpeakerACN2 = 1ull << 22;
constexpr Speaker kSpeakerACN3 = 1ull << 23;
constexpr Speaker kSpeakerTsl = 1ull << 24;
constexpr Speaker kSpeakerTsr = 1ull << 25;
constexpr Speaker kSpeakerLcs = 1ull << 26;
constexpr Speaker kSpeakerRcs = 1ull << 27;
constexpr Speaker kSpeakerBfl = 1ull << 28;
constexpr Speaker kSpeakerBfc = 1ull << 29;
constexpr Speaker kSpeakerBfr = 1ull << 30;
constexpr Speaker kSpeakerPl = 1ull << 31;
// From here on the bits lie above the low 32, so the ull suffix and the 64-bit type are required;
// narrowing a mask to 32 bits would silently drop these speakers.
constexpr Speaker kSpeakerPr = 1ull << 32;
constexpr Speaker kSpeakerBsl = 1ull << 33;
constexpr Speaker kSpeakerBsr = 1ull << 34;
constexpr Speaker kSpeakerBrl = 1ull << 35;
constexpr Speaker kSpeakerBrc = 1ull << 36;
constexpr Speaker kSpeakerBrr = 1ull << 37;
// The ACN bits are not contiguous: 0 to 3 sit at bits 20 to 23, 4 to 15 at bits 38 to 49. Shifting
// kSpeakerACN0 by 4 would give bit 24, which is kSpeakerTsl.
constexpr Speaker kSpeakerACN4 = 1ull << 38;
constexpr Speaker kSpeakerACN5 = 1ull << 39;
constexpr Speaker kSpeakerACN6 = 1ull << 40;
constexpr Speaker kSpeakerACN7 = 1ull << 41;
constexpr Speaker kSpeakerACN8 = 1ull << 42;
constexpr Speaker kSpeakerACN9 = 1ull << 43;
constexpr Speaker kSpeakerACN10 = 1ull << 44;
constexpr Speaker kSpeakerACN11 = 1ull << 45;
constexpr Speaker kSpeakerACN12 = 1ull << 46;
constexpr Speaker kSpeakerACN13 = 1ull << 47;
constexpr Speaker kSpeakerACN14 = 1ull << 48;
constexpr Speaker kSpeakerACN15 = 1ull << 49;

namespace SpeakerArr
{
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement kStereoSurround = kSpeakerLs | kSpeakerRs;
constexpr SpeakerArrangement kStereoCenter = kSpeakerLc | kSpeakerRc;
constexpr SpeakerArrangement kStereoSide = kSpeakerSl | kSpeakerSr;
constexpr SpeakerArrangement kStereoCLfe = kSpeakerC | kSpeakerLfe;
constexpr SpeakerArrangement kStereoTF = kSpeakerTfl | kSpeakerTfr;
constexpr SpeakerArrangement kStereoTS = kSpeakerTsl | kSpeakerTsr;
constexpr SpeakerArrangement kStereoTR = kSpeakerTrl | kSpeakerTrr;
constexpr SpeakerArrangement kStereoBF = kSpeakerBfl | kSpeakerBfr;
constexpr SpeakerArrangement k30Cine = kStereo | kSpeakerC;
constexpr SpeakerArrangement k30Music = kStereo | kSpeakerS;
constexpr SpeakerArrangement k31Cine = k30Cine | kSpeakerLfe;
constexpr SpeakerArrangement k31Music = k30Music | kSpeakerLfe;
constexpr SpeakerArrangement k40Cine = k30Cine | kSpeakerS;
// Four channels like k40Cine but other speakers, so equal channel counts do not mean equal
// arrangements; compare the masks.
constexpr SpeakerArrangement k40Music = kStereo | kStereoSurround;
constexpr SpeakerArrangement k41Cine = k40Cine | kSpeakerLfe;
constexpr SpeakerArrangement k41Music = k40Music | kSpeakerLfe;
constexpr SpeakerArrangement kCineFront = k30Cine | kStereoCenter;
constexpr SpeakerArrangement k50 = k30Cine | kStereoSurround;
// Bits 0 to 5, mask 0x3F: channels run L, R, C, Lfe, Ls, Rs.
constexpr SpeakerArrangement k51 = k50 | kSpeakerLfe;
constexpr SpeakerArrangement k60Cine = k50 | kSpeakerS;
constexpr SpeakerArrangement k60Music = k40Music | kStereoSide;
constexpr SpeakerArrangement k61Cine = k60Cine | kSpeakerLfe;
constexpr SpeakerArrangement k61Music = k60Music | kSpeakerLfe;
constexpr SpeakerArrangement k70Cine = k50 | kStereoCenter;
constexpr SpeakerArrangement k70Music = k50 | kStereoSide;
constexpr SpeakerArrangement k71Cine = k70Cine | kSpeakerLfe;
// Alias with the same value as the line above. A switch over arrangements cannot have a case for
// both names, and a mask cannot tell which name was meant.
constexpr SpeakerArrangement k71CineFullFront = k71Cine;
constexpr SpeakerArrangement k71Music = k70Music | kSpeakerLfe;
constexpr SpeakerArrangement k71CineSideFill = k71Music;
constexpr SpeakerArrangement k71CineFullRear = k51 | kSpeakerLcs | kSpeakerRcs;
constexpr SpeakerArrangement k71Proximity = k51 | kSpeakerPl | kSpeakerPr;
constexpr SpeakerArrangement k71CineTopCenter = k51 | kSpeakerS | kSpeakerTc;
constexpr SpeakerArrangement k71CineCenterHigh = k51 | kSpeakerS | kSpeakerTfc;
constexpr SpeakerArrangement k71CineFrontHigh = k51 | kStereoTF;
constexpr SpeakerArrangement k71MPEG3D = k71CineFrontHigh;
constexpr SpeakerArrangement k71CineSideHigh = k51 | kStereoTS;
constexpr SpeakerArrangement k80Cine = k70Cine | kSpeakerS;
constexpr SpeakerArrangement k80Music = k70Music | kSpeakerS;
constexpr SpeakerArrangement k80Cube = k40Music | kStereoTF | kStereoTR;
constexpr SpeakerArrangement k81Cine = k80Cine | kSpeakerLfe;
constexpr SpeakerArrangement k81Music = k80Music | kSpeakerLfe;
constexpr SpeakerArrangement k90 = k50 | kStereoTF | kStereoTR;
constexpr SpeakerArrangement k50_4 = k90;
// Adding the Lfe bit does not append a channel: bit 3 falls between C and Ls, so Lfe becomes
// channel 3 and every channel from Ls onwards moves up by one compared with k90.
constexpr SpeakerArrangement k91 = k90 | kSpeakerLfe;
constexpr SpeakerArrangement k51_4 = k91;
constexpr SpeakerArrangement k70_2 = k70Music | kStereoTS;
constexpr SpeakerArrangement k71_2 = k71Music | kStereoTS;
constexpr SpeakerArrangement k91Atmos = k71_2;
constexpr SpeakerArrangement k70_4 = k70Music | kStereoTF | kStereoTR;
constexpr SpeakerArrangement k71_4 = k70_4 | kSpeakerLfe;
constexpr SpeakerArrangement k111MPEG3D = k71_4;
constexpr SpeakerArrangement kAmbi1stOrderACN = kSpeakerACN0 | kSpeakerACN1 | kSpeakerACN2 | kSpeakerACN3;
constexpr SpeakerArrangement kAmbi2cdOrderACN =
  kAmbi1stOrderACN | kSpeakerACN4 | kSpeakerACN5 | kSpeakerACN6 | kSpeakerACN7 | kSpeakerACN8;
// Each order contains the one below: 4 channels, then 4 + 5 = 9, then 9 + 7 = 16. The gap in the
// bit numbers does no harm, as the bits still rise with the ACN number.
constexpr SpeakerArrangement kAmbi3rdOrderACN = kAmbi2cdOrderACN | kSpeakerACN9 | kSpeakerACN10 | kSpeakerACN11 |
                                                kSpeakerACN12 | kSpeakerACN13 | kSpeakerACN14 | kSpeakerACN15;

// The number of channels: one per speaker bit.
constexpr int32 getChannelCount(SpeakerArrangement arr)
{
  int32 count = 0;
  // arr &= arr - 1 clears the lowest set bit, so the loop runs once per speaker: k30Cine goes
  // 0b111, 0b110, 0b100, 0 and gives 3. An empty arrangement gives 0.
  for (; arr; arr &= arr - 1) ++count;
  return count;
}
}  // namespace SpeakerArr
}  // namespace Vst
}  // namespace Steinberg
