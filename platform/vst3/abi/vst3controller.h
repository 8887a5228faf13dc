/*
 * Lets a host discover, show and change a plug-in's parameters through abstract interfaces and
 * plain records that cross a module boundary. The host walks parameters, units and program lists
 * by index, then uses the ids from the filled records in later calls. A change made in the
 * plug-in's view goes out through the component handler, while a host change comes in through
 * setParamNormalized. The order of virtual methods and the record layouts are the binary contract,
 * so neither can be rearranged; the asserts at the end check the records.
 */
#pragma once
// The edit controller and what surrounds it: parameter information, units and
// program lists, the host's component handler and its context menus.
// [main thread]

#include "vst3/abi/vst3base.h"
#include "vst3/abi/vst3vsttypes.h"

namespace Steinberg
{
class IPlugView;

namespace Vst
{
TV_VST3_PACK_PUSH

struct ParameterInfo
{
  enum ParameterFlags
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16
  };

  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // With stepCount 3 the four values sit at normalized 0, 1/3, 2/3 and 1: divide by stepCount,
  // since dividing by the number of values would stop at 0.75.
  int32 stepCount;  // 0 continuous, 1 toggle, n: n + 1 values
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

// A flat list that encodes a tree: units are linked through parentUnitId, not through their index
// in the list.
struct UnitInfo
{
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo
{
  ProgramListID id;
  String128 name;
  int32 programCount;
};

struct IContextMenuItem
{
  enum Flags
  {
    kIsSeparator = 1 << 0,
    kIsDisabled = 1 << 1,
    kIsChecked = 1 << 2,
    // Combined masks: kIsGroupStart is 8 | 2 = 10 and kIsGroupEnd is 16 | 1 = 17. A merely
    // disabled item has flags 2, and 2 & 10 is nonzero, so a group test has to compare the masked
    // value with the whole constant.
    kIsGroupStart = 1 << 3 | kIsDisabled,
    kIsGroupEnd = 1 << 4 | kIsSeparator
  };

  String128 name;
  int32 tag;
  int32 flags;
};

TV_VST3_PACK_POP

class IComponentHandler : public FUnknown
{
public:
  // An edit is a bracket: beginEdit, performEdit for each new value, then endEdit with the same
  // id. The host can then treat a whole drag as one gesture when it records automation; without
  // endEdit the gesture stays open.
  virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
  virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
  virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;  // RestartFlags

  TV_VST3_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

class IComponentHandler2 : public FUnknown
{
public:
  virtual tresult PLUGIN_API setDirty(TBool state) = 0;
  virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0;
  virtual tresult PLUGIN_API startGroupEdit() = 0;
  virtual tresult PLUGIN_API finishGroupEdit() = 0;

  TV_VST3_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

class IContextMenuTarget : public FUnknown
{
public:
  // tag is the one stored in the chosen Item, so items that share a target need distinct tags to
  // be told apart.
  virtual tresult PLUGIN_API executeMenuItem(int32 tag) = 0;

  TV_VST3_IID(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
};

class IContextMenu : public FUnknown
{
public:
  typedef IContextMenuItem Item;

  virtual int32 PLUGIN_API getItemCount() = 0;
  virtual tresult PLUGIN_API getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
  virtual tresult PLUGIN_API addItem(const Item& item, IContextMenuTarget* target) = 0;
  virtual tresult PLUGIN_API removeItem(const Item& item, IContextMenuTarget* target) = 0;
  // Relative to the top-left corner of the plug-in view.
  virtual tresult PLUGIN_API popup(UCoord x, UCoord y) = 0;

  TV_VST3_IID(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
};

class IComponentHandler3 : public FUnknown
{
public:
  // paramID may be null for a generic menu; the caller releases the menu.
  virtual IContextMenu* PLUGIN_API createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;

  TV_VST3_IID(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
};

class IEditController : public IPluginBase
{
public:
  // Takes the component's state, as written by IComponent::getState, so the controller can match
  // its parameter values to it; setState and getState below carry the controller's own data.
  virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
  virtual tresult PLUGIN_API setState(IBStream* state) = 0;
  virtual tresult PLUGIN_API getState(IBStream* state) = 0;
  virtual int32 PLUGIN_API getParameterCount() = 0;
  virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // The array parameter is really a pointer, so the callee cannot see its size: the caller
  // provides 128 UTF-16 units, and the text with its terminator has to stay inside them.
  virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
  // Never echoed back to the host through the component handler.
  virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;

  TV_VST3_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

class IEditController2 : public FUnknown
{
public:
  virtual tresult PLUGIN_API setKnobMode(KnobMode mode) = 0;
  virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0;
  virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0;

  TV_VST3_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

class IUnitInfo : public FUnknown
{
public:
  virtual int32 PLUGIN_API getUnitCount() = 0;  // at least 1: the root unit
  virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 PLUGIN_API getProgramListCount() = 0;
  virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                            String128 attributeValue) = 0;
  // The answer is a result code: kResultTrue is 0, so using it directly as a condition would read
  // yes as no.
  virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                 String128 name) = 0;
  virtual UnitID PLUGIN_API getSelectedUnit() = 0;
  virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;
  virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                          UnitID& unitId) = 0;
  virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

  TV_VST3_IID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

// The three texts take 3 * 256 = 768 bytes, so stepCount lands at 4 + 768 = 772 and the double at
// 776, a multiple of 8. No padding is needed, which is why the offsets agree on all targets and
// only the alignment varies.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == byTarget(8, 8, 4, 8, 1) &&
                offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
                offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
                offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
                offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo layout");
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, name) == 8 && offsetof(UnitInfo, programListId) == 264,
              "UnitInfo layout");
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260,
              "ProgramListInfo layout");
static_assert(sizeof(IContextMenuItem) == 264 && offsetof(IContextMenuItem, tag) == 256 &&
                offsetof(IContextMenuItem, flags) == 260,
              "IContextMenuItem layout");
}  // namespace Vst
}  // namespace Steinberg
