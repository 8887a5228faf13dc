/*
 * Carries audio, automation, events and transport between host and plug-in, one block at a time.
 * The host fixes the sample format and largest block with setupProcessing, activates the
 * component, switches processing on and then calls process repeatedly. Each call receives one
 * ProcessData that points to the bus buffers, the parameter queues, the event lists and the
 * ProcessContext. These records are shared in memory by separately built modules, so field order,
 * packing and union members are fixed, and the asserts at the end check them for each target
 * family.
 */
#pragma once
// Audio processing: set-up, the per-block data with its parameter changes and
// events, and the processor interfaces. process runs on the [audio thread].

#include "vst3/abi/vst3base.h"
#include "vst3/abi/vst3vsttypes.h"

namespace Steinberg
{
namespace Vst
{
// Declared ahead because ProcessData holds pointers to both, while their definitions follow after
// the packed region.
class IParameterChanges;
class IEventList;

TV_VST3_PACK_PUSH

struct ProcessSetup
{
  int32 processMode;         // ProcessModes
  int32 symbolicSampleSize;  // SymbolicSampleSizes
  // Upper limit for ProcessData::numSamples, so working buffers can be allocated during set-up
  // instead of on the audio thread.
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers
{
  int32 numChannels;
  // For a stereo bus with both channels silent the value is 1 | 2 = 3. Build the bits in 64-bit
  // arithmetic, since a plain int shift cannot reach the upper channels.
  uint64 silenceFlags;  // bit i: every sample of channel i is zero
  // Both members occupy the same pointer. symbolicSampleSize decides which one is meant; using the
  // other would read 32-bit samples as 64-bit ones or the reverse.
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct FrameRate
{
  enum FrameRateFlags
  {
    // Scales the nominal rate by 1000/1001: framesPerSecond 30 with this flag means about 29.97.
    kPullDownRate = 1 << 0,
    kDropRate = 1 << 1
  };
  uint32 framesPerSecond;
  uint32 flags;
};

struct Chord
{
  enum Masks
  {
    // Apply this mask before comparing chordMask, because the four upper bits are reserved: 0x8091
    // & 0x0FFF gives 0x0091.
    kChordMask = 0x0FFF,
    kReservedMask = 0xF000
  };
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct ProcessContext
{
  // Mixes two kinds of bits: kPlaying, kCycleActive and kRecording report the transport, while the
  // names ending in Valid tell which fields may be read. A state of 2 + 1024 = 1026 means playing
  // with a usable tempo, but the time signature has to be ignored. kCycleValid covers both cycle
  // ends, and kSmpteValid covers smpteOffsetSubframes and frameRate.
  enum StatesAndFlags
  {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18
  };

  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  // Counts in MIDI clocks, 24 to the quarter note: at tempo 120 and 48000 Hz they lie 48000 * 0.5
  // / 24 = 1000 samples apart.
  int32 samplesToNextClock;
};

struct NoteOnEvent
{
  int16 channel;
  int16 pitch;
  float tuning;
  float velocity;
  int32 length;
  int32 noteId;
};

// Not a prefix match for NoteOnEvent: velocity sits at offset 4 here, where a note-on has its
// tuning, so the two cannot share reading code through a cast.
struct NoteOffEvent
{
  int16 channel;
  int16 pitch;
  float velocity;
  int32 noteId;
  float tuning;
};

struct DataEvent
{
  enum DataTypes
  {
    kMidiSysEx = 0
  };
  uint32 size;
  uint32 type;
  // Copying the event copies this pointer and not the bytes, so data needed after the process call
  // has to be copied separately.
  const uint8* bytes;
};

struct PolyPressureEvent
{
  int16 channel;
  int16 pitch;
  float pressure;
  int32 noteId;
};

// Both structs would keep their size and offsets without this packing on 32-bit Windows, but the
// 8-byte value would give the union in Event an alignment of 8. With 4 the union starts at offset
// 20 and Event takes 40 bytes; with 8 it would start at 24 and take 48.
TV_VST3_PACK4_PUSH
struct NoteExpressionValueEvent
{
  NoteExpressionTypeID typeId;
  int32 noteId;
  NoteExpressionValue value;
};

struct NoteExpressionTextEvent
{
  NoteExpressionTypeID typeId;
  int32 noteId;
  uint32 textLen;
  const TChar* text;
};
TV_VST3_PACK4_POP

struct ChordEvent
{
  int16 root;
  int16 bassNote;
  int16 mask;
  uint16 textLen;
  const TChar* text;
};

struct ScaleEvent
{
  int16 root;
  int16 mask;
  uint16 textLen;
  const TChar* text;
};

struct LegacyMIDICCOutEvent
{
  uint8 controlNumber;
  int8 channel;
  int8 value;
  int8 value2;
};

struct Event
{
  enum EventFlags
  {
    kIsLive = 1 << 0,
    kUserReserved1 = 1 << 14,
    kUserReserved2 = 1 << 15
  };
  enum EventTypes
  {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    // The largest value the uint16 field `type` can hold; a signed 16-bit copy would turn it into
    // -1 and no longer match.
    kLegacyMIDICCOutEvent = 65535
  };

  int32 busIndex;
  int32 sampleOffset;
  TQuarterNotes ppqPosition;
  uint16 flags;
  uint16 type;
  // `type` selects the one member that may be read; the record itself does nothing to check that
  // they agree.
  union
  {
    NoteOnEvent noteOn;
    NoteOffEvent noteOff;
    DataEvent data;
    PolyPressureEvent polyPressure;
    NoteExpressionValueEvent noteExpressionValue;
    NoteExpressionTextEvent noteExpressionText;
    ChordEvent chord;
    ScaleEvent scale;
    LegacyMIDICCOutEvent midiCCOut;
  };
};

struct ProcessData
{
  int32 processMode;
  int32 symbolicSampleSize;
  // May be 0 when the host only delivers parameter changes, so changes still have to be taken over
  // even though there is no audio to render.
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;   // one entry per audio input bus
  AudioBusBuffers* outputs;  // one entry per audio output bus
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;  // may be null
  IEventList* inputEvents;                    // may be null
  IEventList* outputEvents;                   // may be null
  ProcessContext* processContext;             // may be null
};

TV_VST3_PACK_POP

class IParamValueQueue : public FUnknown
{
public:
  virtual ParamID PLUGIN_API getParameterId() = 0;
  virtual int32 PLUGIN_API getPointCount() = 0;
  // Points are ordered by sampleOffset and describe a line between neighbours: with 0.0 at offset
  // 0 and 1.0 at offset 100, the value at sample 50 is 0.5.
  virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

  TV_VST3_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

class IParameterChanges : public FUnknown
{
public:
  virtual int32 PLUGIN_API getParameterCount() = 0;
  virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
  virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0;

  TV_VST3_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

class IEventList : public FUnknown
{
public:
  virtual int32 PLUGIN_API getEventCount() = 0;
  // Fills the caller's Event, but the pointers inside data and text events still refer to memory
  // owned elsewhere.
  virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;
  virtual tresult PLUGIN_API addEvent(Event& e) = 0;

  TV_VST3_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

class IAudioProcessor : public FUnknown
{
public:
  // kResultTrue: accepted as given; kResultFalse: adapted as close as possible.
  virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                int32 numOuts) = 0;
  virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 PLUGIN_API getLatencySamples() = 0;
  // Called while the component is inactive, so buffers that depend on sample rate or block size
  // can be replaced without process running.
  virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
  virtual tresult PLUGIN_API process(ProcessData& data) = 0;  // [audio thread]
  virtual uint32 PLUGIN_API getTailSamples() = 0;

  TV_VST3_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

class IAudioPresentationLatency : public FUnknown
{
public:
  virtual tresult PLUGIN_API setAudioPresentationLatencySamples(BusDirection dir, int32 busIndex,
                                                                uint32 latencyInSamples) = 0;

  TV_VST3_IID(0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6);
};

class IProcessContextRequirements : public FUnknown
{
public:
  // A separate numbering from ProcessContext::StatesAndFlags: bit 10 is kNeedTransportState here
  // but kTempoValid there. Asking for tempo and transport returns 64 + 1024 = 1088.
  enum Flags
  {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10
  };

  // Asked once, between initialize and setActive.
  virtual uint32 PLUGIN_API getProcessContextRequirements() = 0;

  TV_VST3_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

// Sizes and offsets per target family: 64-bit, Win32, Linux i386, ARM 32, macOS 32.
static_assert(sizeof(ProcessSetup) == byTarget(24, 24, 20, 24, 20) && offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
                offsetof(ProcessSetup, sampleRate) == byTarget(16, 16, 12, 16, 12),
              "ProcessSetup layout");
// The uint64 after one int32 needs 4 bytes of padding where it is 8-aligned; i386 Linux and pack 1
// place it at 4. Win32 also pads the tail, from 20 to 24 bytes.
static_assert(sizeof(AudioBusBuffers) == byTarget(24, 24, 16, 24, 16) &&
                offsetof(AudioBusBuffers, silenceFlags) == byTarget(8, 8, 4, 8, 4) &&
                offsetof(AudioBusBuffers, channelBuffers32) == byTarget(16, 16, 12, 16, 12) &&
                offsetof(AudioBusBuffers, channelBuffers64) == byTarget(16, 16, 12, 16, 12),
              "AudioBusBuffers layout");
static_assert(sizeof(FrameRate) == 8 && sizeof(Chord) == 4 && offsetof(Chord, chordMask) == 2,
              "FrameRate and Chord layout");
static_assert(sizeof(ProcessContext) == byTarget(112, 112, 104, 112, 104) &&
                offsetof(ProcessContext, sampleRate) == byTarget(8, 8, 4, 8, 4) &&
                offsetof(ProcessContext, tempo) == byTarget(72, 72, 68, 72, 68) &&
                offsetof(ProcessContext, timeSigNumerator) == byTarget(80, 80, 76, 80, 76) &&
                offsetof(ProcessContext, chord) == byTarget(88, 88, 84, 88, 84) &&
                offsetof(ProcessContext, frameRate) == byTarget(96, 96, 92, 96, 92) &&
                offsetof(ProcessContext, samplesToNextClock) == byTarget(104, 104, 100, 104, 100),
              "ProcessContext layout");
// Five int32 take 20 bytes. 64-bit targets pad to 24 and add seven 8-byte pointers, 24 + 56 = 80;
// the 32-bit ones reach 20 + 28 = 48.
static_assert(sizeof(ProcessData) == byTarget(80, 48, 48, 48, 48) && offsetof(ProcessData, numOutputs) == 16 &&
                offsetof(ProcessData, inputs) == byTarget(24, 20, 20, 20, 20) &&
                offsetof(ProcessData, outputs) == byTarget(32, 24, 24, 24, 24) &&
                offsetof(ProcessData, inputParameterChanges) == byTarget(40, 28, 28, 28, 28) &&
                offsetof(ProcessData, outputParameterChanges) == byTarget(48, 32, 32, 32, 32) &&
                offsetof(ProcessData, inputEvents) == byTarget(56, 36, 36, 36, 36) &&
                offsetof(ProcessData, outputEvents) == byTarget(64, 40, 40, 40, 40) &&
                offsetof(ProcessData, processContext) == byTarget(72, 44, 44, 44, 44),
              "ProcessData layout");
static_assert(sizeof(NoteOnEvent) == 20 && offsetof(NoteOnEvent, noteId) == 16, "NoteOnEvent layout");
static_assert(sizeof(NoteOffEvent) == 16 && offsetof(NoteOffEvent, tuning) == 12, "NoteOffEvent layout");
static_assert(sizeof(DataEvent) == byTarget(16, 12, 12, 12, 12) && offsetof(DataEvent, bytes) == 8, "DataEvent layout");
static_assert(sizeof(PolyPressureEvent) == 12, "PolyPressureEvent layout");
static_assert(sizeof(NoteExpressionValueEvent) == 16 && offsetof(NoteExpressionValueEvent, value) == 8,
              "NoteExpressionValueEvent layout");
static_assert(sizeof(NoteExpressionTextEvent) == byTarget(24, 16, 16, 16, 16) &&
                offsetof(NoteExpressionTextEvent, text) == byTarget(16, 12, 12, 12, 12),
              "NoteExpressionTextEvent layout");
static_assert(sizeof(ChordEvent) == byTarget(16, 12, 12, 12, 12) && offsetof(ChordEvent, text) == 8,
              "ChordEvent layout");
// Three 16-bit fields end at 6; only pack 1 puts the pointer right there, giving 6 + 4 = 10 bytes.
static_assert(sizeof(ScaleEvent) == byTarget(16, 12, 12, 12, 10) &&
                offsetof(ScaleEvent, text) == byTarget(8, 8, 8, 8, 6),
              "ScaleEvent layout");
static_assert(sizeof(LegacyMIDICCOutEvent) == 4 && alignof(LegacyMIDICCOutEvent) == 1, "LegacyMIDICCOutEvent layout");
// The fields before the union end at 20. Where the union is 8-aligned it moves to 24 and its size
// rounds up to 24, giving 48; elsewhere the 20-byte NoteOnEvent sets its size, 20 + 20 = 40.
static_assert(sizeof(Event) == byTarget(48, 40, 40, 48, 40) && offsetof(Event, ppqPosition) == 8 &&
                offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 &&
                offsetof(Event, noteOn) == byTarget(24, 20, 20, 24, 20),
              "Event layout");
}  // namespace Vst
}  // namespace Steinberg
