// Vtable slot order as a host calls it: through raw slot numbers, not through
// our own declarations. A swapped declaration compiles fine and only shows up
// here (or as a crash in a host).

#include "../common/HostObjects.h"
#include "vst3/vst3.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Calls slot `slot` of the interface pointer with the interface calling
// convention; references are passed as the pointers they are at machine level.
template <class R, class I, class... A>
R callSlot(I* iface, int slot, A... args)
{
  using Fn = R(PLUGIN_API*)(I*, A...);
  // An object with virtual methods starts with a hidden pointer to its function table, so the
  // first pointer-sized word behind iface is the slot array. This holds only if iface is the
  // interface pointer itself, not some other base of the same object.
  void** table = *reinterpret_cast<void***>(iface);
  // Nothing checks this cast. R and the deduced types in A must match the real method by hand,
  // with a pointer wherever the declaration has a reference, otherwise arguments or the result are
  // read from the wrong registers or stack positions.
  return reinterpret_cast<Fn>(table[slot])(iface, args...);
}

// One body has to serve each return type, including void. T() is a zero number or a null pointer
// for the value types, and for void it is a valid void expression to return, where a literal 0
// would not compile.
template <class T>
T zero()
{
  return T();
}

// Each recorder method notes its own name. These are not the shared host fakes
// of tests/common: a slot number must reach exactly one method, so every
// method of an interface is here, each telling only that it was called.
#define REC(R, name, params)                                                                                           \
  R PLUGIN_API name params override                                                                                    \
  {                                                                                                                    \
    last = #name;                                                                                                      \
    return zero<R>();                                                                                                  \
  }
// Gives a recorder its note field and the three base methods. Here release returns 0 and deletes
// nothing, so recorders can live on the stack and be released through a raw slot. The names stored
// in last are string literals, so the pointer stays valid after the call.
#define REC_FUNKNOWN                                                                                                   \
  const char* last = "";                                                                                               \
  REC(tresult, queryInterface, (const TUID, void**))                                                                   \
  REC(uint32, addRef, ())                                                                                              \
  REC(uint32, release, ())

// The recorder and its interface pointer are separate parameters because last belongs to the
// concrete type, while the table must be read through the interface. R cannot be deduced, so the
// caller names it; A is deduced from the values, which is why callers cast their literals.
template <class R, class Rec, class I, class... A>
void expectSlot(Rec& rec, I* iface, int slot, const char* name, A... args)
{
  // Without this reset, a name left by an earlier call could satisfy the check when the slot under
  // test records nothing.
  rec.last = "";
  callSlot<R>(iface, slot, args...);
  // Compares text, not addresses. The check is non-fatal, so one wrong slot does not hide the
  // results of the slots after it.
  EXPECT_STREQ(rec.last, name) << "slot " << slot;
}

// ---- interfaces the framework implements on the plug-in side ----

struct UnitInfoRec : IUnitInfo
{
  // The order of the REC lines does not affect the test. An override takes the slot its method
  // already has in the interface, so the table order under test comes from the interface
  // declaration alone.
  REC_FUNKNOWN
  REC(int32, getUnitCount, ())
  REC(tresult, getUnitInfo, (int32, UnitInfo&))
  REC(int32, getProgramListCount, ())
  REC(tresult, getProgramListInfo, (int32, ProgramListInfo&))
  REC(tresult, getProgramName, (ProgramListID, int32, String128))
  REC(tresult, getProgramInfo, (ProgramListID, int32, CString, String128))
  REC(tresult, hasProgramPitchNames, (ProgramListID, int32))
  REC(tresult, getProgramPitchName, (ProgramListID, int32, int16, String128))
  REC(UnitID, getSelectedUnit, ())
  REC(tresult, selectUnit, (UnitID))
  REC(tresult, getUnitByBus, (MediaType, BusDirection, int32, int32, UnitID&))
  REC(tresult, setUnitProgramData, (int32, int32, IBStream*))
};

// This interface mixes float, 16-bit and pointer parameters, so its callers must pass exactly
// those types and not let a literal default to int or double.
struct PlugViewRec : IPlugView
{
  REC_FUNKNOWN
  REC(tresult, isPlatformTypeSupported, (FIDString))
  REC(tresult, attached, (void*, FIDString))
  REC(tresult, removed, ())
  REC(tresult, onWheel, (float))
  REC(tresult, onKeyDown, (char16, int16, int16))
  REC(tresult, onKeyUp, (char16, int16, int16))
  REC(tresult, getSize, (ViewRect*))
  REC(tresult, onSize, (ViewRect*))
  REC(tresult, onFocus, (TBool))
  REC(tresult, setFrame, (IPlugFrame*))
  REC(tresult, canResize, ())
  REC(tresult, checkSizeConstraint, (ViewRect*))
};

struct ScaleRec : IPlugViewContentScaleSupport
{
  REC_FUNKNOWN
  REC(tresult, setContentScaleFactor, (ScaleFactor))
};

// The handler returns void, which the recorder body covers through zero<void>().
struct EventHandlerRec : Linux::IEventHandler
{
  REC_FUNKNOWN
  REC(void, onFDIsSet, (Linux::FileDescriptor))
};

struct TimerHandlerRec : Linux::ITimerHandler
{
  REC_FUNKNOWN
  REC(void, onTimer, ())
};

struct MenuTargetRec : IContextMenuTarget
{
  REC_FUNKNOWN
  REC(tresult, executeMenuItem, (int32))
};

struct DependentRec : IDependent
{
  REC_FUNKNOWN
  REC(void, update, (FUnknown*, int32))
};

struct LatencyRec : IAudioPresentationLatency
{
  REC_FUNKNOWN
  REC(tresult, setAudioPresentationLatencySamples, (BusDirection, int32, uint32))
};

struct RequirementsRec : IProcessContextRequirements
{
  REC_FUNKNOWN
  REC(uint32, getProcessContextRequirements, ())
};

struct ConnectionRec : IConnectionPoint
{
  REC_FUNKNOWN
  REC(tresult, connect, (IConnectionPoint*))
  REC(tresult, disconnect, (IConnectionPoint*))
  REC(tresult, notify, (IMessage*))
};

// ---- interfaces the host implements ----

struct HandlerRec : IComponentHandler
{
  REC_FUNKNOWN
  REC(tresult, beginEdit, (ParamID))
  REC(tresult, performEdit, (ParamID, ParamValue))
  REC(tresult, endEdit, (ParamID))
  REC(tresult, restartComponent, (int32))
};

struct Handler2Rec : IComponentHandler2
{
  REC_FUNKNOWN
  REC(tresult, setDirty, (TBool))
  REC(tresult, requestOpenEditor, (FIDString))
  REC(tresult, startGroupEdit, ())
  REC(tresult, finishGroupEdit, ())
};

// The recorded method returns a null menu, so the test has nothing to release afterwards.
struct Handler3Rec : IComponentHandler3
{
  REC_FUNKNOWN
  REC(IContextMenu*, createContextMenu, (IPlugView*, const ParamID*))
};

struct MenuRec : IContextMenu
{
  REC_FUNKNOWN
  REC(int32, getItemCount, ())
  REC(tresult, getItem, (int32, Item&, IContextMenuTarget**))
  REC(tresult, addItem, (const Item&, IContextMenuTarget*))
  REC(tresult, removeItem, (const Item&, IContextMenuTarget*))
  REC(tresult, popup, (UCoord, UCoord))
};

struct HostRec : IHostApplication
{
  REC_FUNKNOWN
  REC(tresult, getName, (String128))
  REC(tresult, createInstance, (TUID, TUID, void**))
};

struct StreamRec : IBStream
{
  REC_FUNKNOWN
  REC(tresult, read, (void*, int32, int32*))
  REC(tresult, write, (void*, int32, int32*))
  REC(tresult, seek, (int64, int32, int64*))
  REC(tresult, tell, (int64*))
};

// Derives straight from its own interface, not from the stream recorder: its methods start at slot
// 3, so a size-aware stream has a second table beside that of IBStream.
struct SizeableRec : ISizeableStream
{
  REC_FUNKNOWN
  REC(tresult, getStreamSize, (int64&))
  REC(tresult, setStreamSize, (int64))
};

struct FrameRec : IPlugFrame
{
  REC_FUNKNOWN
  REC(tresult, resizeView, (IPlugView*, ViewRect*))
};

struct RunLoopRec : Linux::IRunLoop
{
  REC_FUNKNOWN
  REC(tresult, registerEventHandler, (Linux::IEventHandler*, Linux::FileDescriptor))
  REC(tresult, unregisterEventHandler, (Linux::IEventHandler*))
  REC(tresult, registerTimer, (Linux::ITimerHandler*, Linux::TimerInterval))
  REC(tresult, unregisterTimer, (Linux::ITimerHandler*))
};

struct ChangesRec : IParameterChanges
{
  REC_FUNKNOWN
  REC(int32, getParameterCount, ())
  REC(IParamValueQueue*, getParameterData, (int32))
  REC(IParamValueQueue*, addParameterData, (const ParamID&, int32&))
};

struct QueueRec : IParamValueQueue
{
  REC_FUNKNOWN
  REC(ParamID, getParameterId, ())
  REC(int32, getPointCount, ())
  REC(tresult, getPoint, (int32, int32&, ParamValue&))
  REC(tresult, addPoint, (int32, ParamValue, int32&))
};

struct EventListRec : IEventList
{
  REC_FUNKNOWN
  REC(int32, getEventCount, ())
  REC(tresult, getEvent, (int32, Event&))
  REC(tresult, addEvent, (Event&))
};

struct MessageRec : IMessage
{
  REC_FUNKNOWN
  REC(FIDString, getMessageID, ())
  REC(void, setMessageID, (FIDString))
  REC(IAttributeList*, getAttributes, ())
};

// Set and get methods alternate per value type, and neighbours differ mostly in value against
// reference. A swapped pair would therefore still compile, and the recorded name is what tells
// them apart.
struct AttributesRec : IAttributeList
{
  REC_FUNKNOWN
  REC(tresult, setInt, (AttrID, int64))
  REC(tresult, getInt, (AttrID, int64&))
  REC(tresult, setFloat, (AttrID, double))
  REC(tresult, getFloat, (AttrID, double&))
  REC(tresult, setString, (AttrID, const TChar*))
  REC(tresult, getString, (AttrID, TChar*, uint32))
  REC(tresult, setBinary, (AttrID, const void*, uint32))
  REC(tresult, getBinary, (AttrID, const void*&, uint32&))
};

struct UpdateHandlerRec : IUpdateHandler
{
  REC_FUNKNOWN
  REC(tresult, addDependent, (FUnknown*, IDependent*))
  REC(tresult, removeDependent, (FUnknown*, IDependent*))
  REC(tresult, triggerUpdates, (FUnknown*, int32))
  REC(tresult, deferUpdates, (FUnknown*, int32))
};

#undef REC
#undef REC_FUNKNOWN

// Scratch targets for pointer and reference parameters. The recorders neither read nor write them,
// so their content is irrelevant and sharing them between tests does no harm; they supply a valid
// address of the right type.
String128 gText;
int32 gInt = 0;
int64 gInt64 = 0;
double gDouble = 0.;
ViewRect gRect;
}  // namespace

TEST(SlotOrder, FUnknownTakesSlotsZeroToTwo)
{
  // One recorder is enough here, since the interfaces in these tests derive from FUnknown and
  // begin with the same three slots. The other recorder tests therefore start counting at 3.
  HandlerRec r;
  IComponentHandler* i = &r;
  void* obj = nullptr;
  // A TUID parameter is an array in the declaration and so arrives as a pointer to its first byte,
  // which is what the cast passes.
  expectSlot<tresult>(r, i, 0, "queryInterface", static_cast<const int8*>(FUnknown::iid), &obj);
  expectSlot<uint32>(r, i, 1, "addRef");
  expectSlot<uint32>(r, i, 2, "release");
}

TEST(SlotOrder, UnitInfo)
{
  UnitInfoRec r;
  IUnitInfo* i = &r;
  UnitInfo unit{};
  ProgramListInfo list{};
  // Slots 0 to 2 belong to FUnknown, so the first method of the interface itself is 3. Its twelve
  // methods fill slots 3 to 14.
  expectSlot<int32>(r, i, 3, "getUnitCount");
  // The method takes UnitInfo&, which travels as an address. Passing unit itself would deduce a
  // by-value structure and change the call.
  expectSlot<tresult>(r, i, 4, "getUnitInfo", int32(0), &unit);
  expectSlot<int32>(r, i, 5, "getProgramListCount");
  expectSlot<tresult>(r, i, 6, "getProgramListInfo", int32(0), &list);
  expectSlot<tresult>(r, i, 7, "getProgramName", ProgramListID(0), int32(0), gText);
  expectSlot<tresult>(r, i, 8, "getProgramInfo", ProgramListID(0), int32(0), "a", gText);
  expectSlot<tresult>(r, i, 9, "hasProgramPitchNames", ProgramListID(0), int32(0));
  expectSlot<tresult>(r, i, 10, "getProgramPitchName", ProgramListID(0), int32(0), int16(60), gText);
  expectSlot<UnitID>(r, i, 11, "getSelectedUnit");
  expectSlot<tresult>(r, i, 12, "selectUnit", UnitID(0));
  expectSlot<tresult>(r, i, 13, "getUnitByBus", MediaType(0), BusDirection(0), int32(0), int32(0), &gInt);
  // The null needs its type: a bare nullptr would deduce std::nullptr_t and build a function type
  // that differs from the method.
  expectSlot<tresult>(r, i, 14, "setUnitProgramData", int32(0), int32(0), static_cast<IBStream*>(nullptr));
}

TEST(SlotOrder, PlugViewAndFrame)
{
  PlugViewRec r;
  IPlugView* i = &r;
  // The platform name is an arbitrary argument here, and the recorder ignores it, so the test runs
  // the same on each platform.
  expectSlot<tresult>(r, i, 3, "isPlatformTypeSupported", kPlatformTypeHWND);
  expectSlot<tresult>(r, i, 4, "attached", static_cast<void*>(nullptr), kPlatformTypeHWND);
  expectSlot<tresult>(r, i, 5, "removed");
  // The f suffix matters. A plain 1.0 would deduce double and be passed in a different format from
  // the float the method expects.
  expectSlot<tresult>(r, i, 6, "onWheel", 1.0f);
  // The casts keep the 16-bit parameter types; plain zeros would deduce int.
  expectSlot<tresult>(r, i, 7, "onKeyDown", char16(0), int16(0), int16(0));
  expectSlot<tresult>(r, i, 8, "onKeyUp", char16(0), int16(0), int16(0));
  expectSlot<tresult>(r, i, 9, "getSize", &gRect);
  expectSlot<tresult>(r, i, 10, "onSize", &gRect);
  expectSlot<tresult>(r, i, 11, "onFocus", TBool(1));
  expectSlot<tresult>(r, i, 12, "setFrame", static_cast<IPlugFrame*>(nullptr));
  expectSlot<tresult>(r, i, 13, "canResize");
  expectSlot<tresult>(r, i, 14, "checkSizeConstraint", &gRect);

  ScaleRec s;
  expectSlot<tresult>(s, static_cast<IPlugViewContentScaleSupport*>(&s), 3, "setContentScaleFactor", 2.0f);
  FrameRec f;
  // The view recorder from above serves as an argument here. The frame recorder does not call it,
  // so r.last is left alone.
  expectSlot<tresult>(f, static_cast<IPlugFrame*>(&f), 3, "resizeView", static_cast<IPlugView*>(&r), &gRect);
}

TEST(SlotOrder, LinuxRunLoop)
{
  RunLoopRec r;
  Linux::IRunLoop* i = &r;
  EventHandlerRec e;
  TimerHandlerRec t;
  // The handlers are passed as plain arguments and are not called back. The descriptor and the
  // timer interval are arbitrary numbers; no file is opened and no timer runs.
  expectSlot<tresult>(r, i, 3, "registerEventHandler", static_cast<Linux::IEventHandler*>(&e),
                      Linux::FileDescriptor(3));
  expectSlot<tresult>(r, i, 4, "unregisterEventHandler", static_cast<Linux::IEventHandler*>(&e));
  expectSlot<tresult>(r, i, 5, "registerTimer", static_cast<Linux::ITimerHandler*>(&t), Linux::TimerInterval(33));
  expectSlot<tresult>(r, i, 6, "unregisterTimer", static_cast<Linux::ITimerHandler*>(&t));
  // Now the handlers are the objects under test. With R as void, callSlot returns a void
  // expression, which the language allows.
  expectSlot<void>(e, static_cast<Linux::IEventHandler*>(&e), 3, "onFDIsSet", Linux::FileDescriptor(3));
  expectSlot<void>(t, static_cast<Linux::ITimerHandler*>(&t), 3, "onTimer");
}

TEST(SlotOrder, SmallPlugInSideInterfaces)
{
  // The first four interfaces here add a single method, so slot 3 is all there is to check.
  // IConnectionPoint adds three, in slots 3 to 5.
  MenuTargetRec m;
  expectSlot<tresult>(m, static_cast<IContextMenuTarget*>(&m), 3, "executeMenuItem", int32(1));
  DependentRec d;
  expectSlot<void>(d, static_cast<IDependent*>(&d), 3, "update", static_cast<FUnknown*>(nullptr), int32(1));
  LatencyRec l;
  expectSlot<tresult>(l, static_cast<IAudioPresentationLatency*>(&l), 3, "setAudioPresentationLatencySamples",
                      BusDirection(0), int32(0), uint32(64));
  RequirementsRec q;
  expectSlot<uint32>(q, static_cast<IProcessContextRequirements*>(&q), 3, "getProcessContextRequirements");
  ConnectionRec c;
  IConnectionPoint* ci = &c;
  // The object is passed as its own peer just to have a valid pointer of the right type.
  expectSlot<tresult>(c, ci, 3, "connect", ci);
  expectSlot<tresult>(c, ci, 4, "disconnect", ci);
  expectSlot<tresult>(c, ci, 5, "notify", static_cast<IMessage*>(nullptr));
}

TEST(SlotOrder, ComponentHandlers)
{
  HandlerRec h;
  IComponentHandler* hi = &h;
  expectSlot<tresult>(h, hi, 3, "beginEdit", ParamID(1));
  expectSlot<tresult>(h, hi, 4, "performEdit", ParamID(1), ParamValue(0.5));
  expectSlot<tresult>(h, hi, 5, "endEdit", ParamID(1));
  // The cast turns the enumerator into the int32 the method takes; without it the enumeration type
  // would be deduced.
  expectSlot<tresult>(h, hi, 6, "restartComponent", int32(kLatencyChanged));

  Handler2Rec h2;
  IComponentHandler2* h2i = &h2;
  expectSlot<tresult>(h2, h2i, 3, "setDirty", TBool(1));
  expectSlot<tresult>(h2, h2i, 4, "requestOpenEditor", ViewType::kEditor);
  expectSlot<tresult>(h2, h2i, 5, "startGroupEdit");
  expectSlot<tresult>(h2, h2i, 6, "finishGroupEdit");

  Handler3Rec h3;
  // Declared const so that &id has the type const ParamID*, as the method expects.
  const ParamID id = 3;
  expectSlot<IContextMenu*>(h3, static_cast<IComponentHandler3*>(&h3), 3, "createContextMenu",
                            static_cast<IPlugView*>(nullptr), &id);

  MenuRec m;
  IContextMenu* mi = &m;
  IContextMenuItem item{};
  // getItem writes a target back and so gets the address of this pointer; addItem and removeItem
  // take the pointer itself, which stays null because the recorder writes nothing.
  IContextMenuTarget* target = nullptr;
  expectSlot<int32>(m, mi, 3, "getItemCount");
  expectSlot<tresult>(m, mi, 4, "getItem", int32(0), &item, &target);
  // The method takes a const reference, so the address is cast to a pointer to const to keep the
  // deduced type equal to the declared one.
  expectSlot<tresult>(m, mi, 5, "addItem", static_cast<const IContextMenuItem*>(&item), target);
  expectSlot<tresult>(m, mi, 6, "removeItem", static_cast<const IContextMenuItem*>(&item), target);
  expectSlot<tresult>(m, mi, 7, "popup", UCoord(10), UCoord(20));
}

TEST(SlotOrder, HostServices)
{
  HostRec h;
  IHostApplication* hi = &h;
  TUID a{}, b{};
  void* obj = nullptr;
  expectSlot<tresult>(h, hi, 3, "getName", gText);
  // The id parameters are non-const TUID arrays, so they go as plain int8 pointers, and the result
  // goes as the address of obj.
  expectSlot<tresult>(h, hi, 4, "createInstance", static_cast<int8*>(a), static_cast<int8*>(b), &obj);

  MessageRec m;
  IMessage* mi = &m;
  expectSlot<FIDString>(m, mi, 3, "getMessageID");
  expectSlot<void>(m, mi, 4, "setMessageID", "id");
  expectSlot<IAttributeList*>(m, mi, 5, "getAttributes");

  AttributesRec at;
  IAttributeList* ai = &at;
  // Used in two ways: setBinary gets the values of data and size's type, while getBinary takes
  // references to both and so gets their addresses.
  const void* data = nullptr;
  uint32 size = 0;
  expectSlot<tresult>(at, ai, 3, "setInt", "k", int64(1));
  expectSlot<tresult>(at, ai, 4, "getInt", "k", &gInt64);
  expectSlot<tresult>(at, ai, 5, "setFloat", "k", 1.5);
  expectSlot<tresult>(at, ai, 6, "getFloat", "k", &gDouble);
  expectSlot<tresult>(at, ai, 7, "setString", "k", static_cast<const TChar*>(gText));
  // The last argument is a size in bytes, not in characters, hence sizeof of the whole array.
  expectSlot<tresult>(at, ai, 8, "getString", "k", static_cast<TChar*>(gText), uint32(sizeof(gText)));
  expectSlot<tresult>(at, ai, 9, "setBinary", "k", data, uint32(0));
  expectSlot<tresult>(at, ai, 10, "getBinary", "k", &data, &size);

  UpdateHandlerRec u;
  IUpdateHandler* ui = &u;
  // Both interface pointers are null but typed, because the recorder only notes the call and never
  // follows them.
  expectSlot<tresult>(u, ui, 3, "addDependent", static_cast<FUnknown*>(nullptr), static_cast<IDependent*>(nullptr));
  expectSlot<tresult>(u, ui, 4, "removeDependent", static_cast<FUnknown*>(nullptr), static_cast<IDependent*>(nullptr));
  expectSlot<tresult>(u, ui, 5, "triggerUpdates", static_cast<FUnknown*>(nullptr), int32(1));
  expectSlot<tresult>(u, ui, 6, "deferUpdates", static_cast<FUnknown*>(nullptr), int32(1));
}

TEST(SlotOrder, StreamsAndProcessData)
{
  StreamRec s;
  IBStream* si = &s;
  // Left uninitialised on purpose of the call alone: the recorder looks at neither the buffer nor
  // the count pointer.
  char buffer[4];
  expectSlot<tresult>(s, si, 3, "read", static_cast<void*>(buffer), int32(4), &gInt);
  expectSlot<tresult>(s, si, 4, "write", static_cast<void*>(buffer), int32(4), &gInt);
  expectSlot<tresult>(s, si, 5, "seek", int64(0), int32(IBStream::kIBSeekSet), &gInt64);
  expectSlot<tresult>(s, si, 6, "tell", &gInt64);

  SizeableRec z;
  // The two methods differ in how they take the same number: the getter by reference, so an
  // address is passed, and the setter by value.
  expectSlot<tresult>(z, static_cast<ISizeableStream*>(&z), 3, "getStreamSize", &gInt64);
  expectSlot<tresult>(z, static_cast<ISizeableStream*>(&z), 4, "setStreamSize", int64(10));

  ChangesRec c;
  IParameterChanges* ci = &c;
  const ParamID id = 1;
  expectSlot<int32>(c, ci, 3, "getParameterCount");
  expectSlot<IParamValueQueue*>(c, ci, 4, "getParameterData", int32(0));
  // Both parameters are references, one of them to const, so two addresses are passed, and id is
  // const to match.
  expectSlot<IParamValueQueue*>(c, ci, 5, "addParameterData", &id, &gInt);

  QueueRec q;
  IParamValueQueue* qi = &q;
  expectSlot<ParamID>(q, qi, 3, "getParameterId");
  expectSlot<int32>(q, qi, 4, "getPointCount");
  expectSlot<tresult>(q, qi, 5, "getPoint", int32(0), &gInt, &gDouble);
  expectSlot<tresult>(q, qi, 6, "addPoint", int32(0), ParamValue(0.5), &gInt);

  EventListRec e;
  IEventList* ei = &e;
  Event event{};
  expectSlot<int32>(e, ei, 3, "getEventCount");
  expectSlot<tresult>(e, ei, 4, "getEvent", int32(0), &event);
  expectSlot<tresult>(e, ei, 5, "addEvent", &event);
}

// ---- our own implementations, through raw slots ----

namespace
{
// The effect reaches FUnknown through several interfaces, so a direct conversion would be
// ambiguous; going through IAudioProcessor picks one path. The new object's reference passes to
// the caller, and the context argument is not used.
FUnknown* createEffect(void*) { return static_cast<IAudioProcessor*>(new SingleComponentEffect); }

// Notes which stream reached which editor-state hook. That lets the test tell the component's
// state slots from the controller's, although the methods have the same names and signatures on
// both interfaces.
struct HookedEffect : SingleComponentEffect
{
  // Null means the hook has not run yet; the test relies on this before it touches the controller
  // slots.
  IBStream* saved = nullptr;
  IBStream* restored = nullptr;
  tresult getEditorState(IBStream* s) override
  {
    saved = s;
    return kResultOk;
  }
  tresult setEditorState(IBStream* s) override
  {
    restored = s;
    return kResultOk;
  }
};
}  // namespace

TEST(SlotOrder, FactoryAsAHostCallsIt)
{
  // Created with new and not deleted here: the object is reference counted, and the raw release at
  // the end of the test gives up the last reference.
  auto* factory = new CPluginFactory(PFactoryInfo("Talvor", "example.com", "a@b", 0));
  const FUID cid = FUID::fromWords(0xF2AEE70D, 0x00DE4F4E, 0x546C7672, 0x5476566B);
  const PClassInfo2 info(cid.bytes(), PClassInfo::kManyInstances, kVstAudioEffectClass, "TalvorVeskar",
                         kSimpleModeSupported, PlugType::kFxEQ, nullptr, "1.0.1", "VST 3.5.2");
  factory->registerClass(&info, createEffect);
  // One table spans three interface generations: slots 3 to 6 come from IPluginFactory, 7 from
  // IPluginFactory2, and 8 and 9 from IPluginFactory3.
  IPluginFactory3* f = factory;

  PFactoryInfo factoryInfo;
  EXPECT_EQ(callSlot<tresult>(f, 3, &factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Talvor");
  // Exactly one class was registered above, so the count is 1 and the index 0 used below is valid.
  EXPECT_EQ(callSlot<int32>(f, 4), 1);
  PClassInfo classInfo;
  EXPECT_EQ(callSlot<tresult>(f, 5, int32(0), &classInfo), kResultOk);
  EXPECT_STREQ(classInfo.name, "TalvorVeskar");
  void* obj = nullptr;
  // The factory declares both ids as FIDString, yet they are 16 raw bytes that may contain zeros,
  // not text. Hence the casts, and hence they must not be handled as C strings.
  EXPECT_EQ(callSlot<tresult>(f, 6, reinterpret_cast<FIDString>(cid.bytes()),
                              reinterpret_cast<FIDString>(static_cast<const int8*>(IComponent::iid)), &obj),
            kResultOk);
  // Fatal on purpose: the next statement reads a function table through obj and would crash on
  // null.
  ASSERT_NE(obj, nullptr);
  // obj points at the component interface, whose table starts with the FUnknown slots, so release
  // is reachable without a query. A result of 0 shows that createInstance handed out exactly one
  // reference and kept none from the construction.
  EXPECT_EQ(callSlot<uint32>(static_cast<FUnknown*>(obj), 2), 0u);
  PClassInfo2 classInfo2;
  EXPECT_EQ(callSlot<tresult>(f, 7, int32(0), &classInfo2), kResultOk);
  EXPECT_STREQ(classInfo2.version, "1.0.1");
  PClassInfoW classInfoW;
  EXPECT_EQ(callSlot<tresult>(f, 8, int32(0), &classInfoW), kResultOk);
  // The class was registered with narrow text, so this also covers the widening to UTF-16.
  EXPECT_EQ(host::u16(classInfoW.name), u"TalvorVeskar");
  // Slot 9 takes the host context, which this factory declines.
  EXPECT_EQ(callSlot<tresult>(f, 9, static_cast<FUnknown*>(nullptr)), kNotImplemented);
  // The last reference goes here, so neither factory nor f may be used afterwards.
  EXPECT_EQ(callSlot<uint32>(f, 2), 0u);
}

TEST(SlotOrder, EffectStateSlotsAreSeparate)
{
  auto* effect = new HookedEffect;
  // Buses and parameters are added directly, before initialize is called, so the queries below
  // have one stereo input and one parameter with id 7 to report.
  effect->addAudioInput("input", SpeakerArr::kStereo);
  effect->addParameter(new Parameter("Preset", 7));
  // Four views of one object, each with its own table, so a slot number means nothing without its
  // interface. Slot 5 is the controller class id on the component, setComponentState on the
  // controller, the sample size query on the processor and openAboutBox on controller2.
  IComponent* component = effect;
  IEditController* controller = effect;
  IAudioProcessor* processor = effect;
  IEditController2* controller2 = effect;
  host::NullStream stream;
  IBStream* s = &stream;

  // IComponent: 12 setState, 13 getState; both not implemented.
  EXPECT_EQ(callSlot<tresult>(component, 12, s), kNotImplemented);
  EXPECT_EQ(callSlot<tresult>(component, 13, s), kNotImplemented);
  // Must run before the controller calls below, which fill both fields. Still being null here
  // shows that the component's state slots do not end up in the editor hooks.
  EXPECT_EQ(effect->saved, nullptr);
  EXPECT_EQ(effect->restored, nullptr);
  TUID controllerId{};
  // Component and controller are one object, so there is no separate controller class id to
  // report.
  EXPECT_EQ(callSlot<tresult>(component, 5, static_cast<int8*>(controllerId)), kNotImplemented);
  EXPECT_EQ(callSlot<int32>(component, 7, MediaType(kAudio), BusDirection(kInput)), 1);
  BusInfo bus{};
  EXPECT_EQ(callSlot<tresult>(component, 8, MediaType(kAudio), BusDirection(kInput), int32(0), &bus), kResultOk);
  // Follows from the kStereo arrangement given to addAudioInput, which has two channels.
  EXPECT_EQ(bus.channelCount, 2);
  EXPECT_EQ(callSlot<tresult>(component, 10, MediaType(kAudio), BusDirection(kInput), int32(0), TBool(1)), kResultOk);
  // Checks the effect's own bus object, so the raw activation call is shown to have changed real
  // state and not just returned success.
  EXPECT_TRUE(effect->getAudioInput(0)->isActive());

  // IEditController: 5 setComponentState, 6 setState, 7 getState.
  EXPECT_EQ(callSlot<tresult>(controller, 5, s), kNotImplemented);
  EXPECT_EQ(callSlot<tresult>(controller, 6, s), kResultOk);
  EXPECT_EQ(effect->restored, s);
  EXPECT_EQ(callSlot<tresult>(controller, 7, s), kResultOk);
  EXPECT_EQ(effect->saved, s);
  EXPECT_EQ(callSlot<int32>(controller, 8), 1);
  // Sets before it gets, so the next line reads back a value that came in through a slot. 0.25 has
  // an exact binary form, so comparing with plain equality is sound.
  EXPECT_EQ(callSlot<tresult>(controller, 15, ParamID(7), ParamValue(0.25)), kResultOk);
  EXPECT_EQ(callSlot<ParamValue>(controller, 14, ParamID(7)), 0.25);
  // This effect supplies no editor, which a host sees as a null view.
  EXPECT_EQ(callSlot<IPlugView*>(controller, 17, ViewType::kEditor), nullptr);

  // IAudioProcessor: 5 canProcessSampleSize, 6 latency, 10 tail.
  EXPECT_EQ(callSlot<tresult>(processor, 5, int32(kSample32)), kResultTrue);
  // An unsupported sample size is answered with kResultFalse, a plain no, rather than an error
  // code.
  EXPECT_EQ(callSlot<tresult>(processor, 5, int32(kSample64)), kResultFalse);
  // Starts as 0, the empty arrangement, so the comparison below proves that the call wrote it.
  SpeakerArrangement arr = 0;
  EXPECT_EQ(callSlot<tresult>(processor, 4, BusDirection(kInput), int32(0), &arr), kResultOk);
  EXPECT_EQ(arr, SpeakerArr::kStereo);
  EXPECT_EQ(callSlot<uint32>(processor, 10), kNoTail);

  // IEditController2: 3 setKnobMode, 4 openHelp, 5 openAboutBox.
  EXPECT_EQ(callSlot<tresult>(controller2, 3, KnobMode(kLinearMode)), kResultOk);
  EXPECT_EQ(callSlot<tresult>(controller2, 4, TBool(0)), kResultFalse);
  EXPECT_EQ(callSlot<tresult>(controller2, 5, TBool(0)), kResultFalse);

  // IPluginBase: 3 initialize, 4 terminate, shared.
  EXPECT_EQ(callSlot<tresult>(component, 3, static_cast<FUnknown*>(nullptr)), kResultOk);
  // Called through the controller although initialize went through the component: both tables lead
  // to the same object, so the pair matches.
  EXPECT_EQ(callSlot<tresult>(controller, 4), kResultOk);
  // terminate has dropped the bus added at the start of the test.
  EXPECT_EQ(effect->getAudioBusCount(kInput), 0);
  // Released through yet another interface. A result of 0 shows that the four views share one
  // reference count, and none of the pointers may be used after it.
  EXPECT_EQ(callSlot<uint32>(controller2, 2), 0u);
}
