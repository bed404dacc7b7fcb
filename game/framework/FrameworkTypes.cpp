// Registration of the framework's types for content.
//
// Sections: helpers · data bank assets · data bank listeners and accessors · state machine.
#include "game/framework/FrameworkTypes.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/TypeRegistry.h"
#include "game/framework/DataAccessor.h"
#include "game/framework/DataListeners.h"
#include "game/framework/ScriptableData.h"
#include "game/framework/Service.h"
#include "game/framework/StartEvent.h"
#include "game/framework/StateMachineRunner.h"

namespace {

using engine::TypeRegistry;

// ---------------------------------------------------------------------------------------------
// Helpers

// A member of a base class seen as a member of D, so D's builder can register it.
template <typename D, typename B, typename T>
T D::*FieldOf(T B::*field) {
  // The implicit conversion from a base's member pointer to a derived class's does the work. B
  // must therefore be an unambiguous, non-virtual base of D, or the call does not compile. Callers
  // name only D, and B and T are deduced from the argument.
  return field;
}
// The same lift for non-const methods. An overloaded method gives the compiler nothing to deduce R
// and A from, so callers first pick one overload with a static_cast, as EventAsset does for
// Invoke.
template <typename D, typename B, typename R, typename... A>
auto OpOf(R (B::*op)(A...)) -> R (D::*)(A...) {
  return op;
}

// Polymorphic values held by value in lists (state behaviours, transition conditions). In files
// each is an object naming its class: {"type": "NestedState", "state": {"asset": "Menu"}}; the
// classes register as value structs with their fields.
template <typename I>
class Kinds {
 public:
  template <typename C>
  Kinds& Add(std::string name) {
    // The second lambda goes from I* to C* before the pointer becomes void*. The two addresses can
    // differ when C has several bases, and the registered fields are offsets into C, so passing
    // the I* on directly could reach the wrong memory.
    kinds_.push_back(Kind{std::move(name), typeid(C), [] { return std::unique_ptr<I>(std::make_unique<C>()); },
                          [](I* p) -> void* { return static_cast<C*>(p); }});
    return *this;
  }

  // Must be the last call on the builder, since it moves the collected kinds out and leaves this
  // object empty. The text in what only names the value in error messages, such as "state
  // behaviour".
  void Register(TypeRegistry& r, std::string what) {
    // The builder is a temporary at both call sites and is gone after the statement, so the kinds
    // move into a shared object. The decoding and encoding lambdas each hold a reference that
    // keeps it alive.
    auto self = std::make_shared<Kinds>(std::move(*this));
    // Registered under the unique_ptr type itself, which is what the lists hold. dst and src in
    // Decode and Encode therefore point to a std::unique_ptr<I>, not to the object it owns.
    r.CustomValue(
        typeid(std::unique_ptr<I>), what,
        [self, what](const engine::json& j, void* dst, engine::DecodeContext& ctx) { return self->Decode(j, dst, ctx, what); },
        [self](const void* src, const TypeRegistry& types) { return self->Encode(src, types); });
  }

 private:
  // What is known of one concrete class once its static type is gone: enough to build it, reach
  // its fields, and recognise it again when writing.
  struct Kind {
    // The text of "type" in content files, so changing it makes existing files fail to decode.
    std::string name;
    // Used in two ways: it finds the class's field list in the registry, and in Encode it is
    // compared with the object's dynamic type.
    std::type_index cpp;
    std::function<std::unique_ptr<I>()> make;
    std::function<void*(I*)> self;  // the object as its own class
  };

  // Collects the candidates for the spelling suggestion given when a "type" is unknown.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& k : kinds_) out.push_back(k.name);
    return out;
  }

  // Picks the class by "type", builds it, and fills its fields through the registry. Each failure
  // returns false before dst is assigned, so the pointer there keeps what it held. On success the
  // old object, if there was one, is destroyed by the assignment.
  bool Decode(const engine::json& j, void* dst, engine::DecodeContext& ctx, const std::string& what) const {
    // The order of the tests counts: each one guards the next, because j["type"] on a const JSON
    // value needs an object that really has the key.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      // front() needs at least one added kind. The doubled braces are fmt's escape for single
      // ones, so the number 5 in a list of behaviours reports: expected a state behaviour like
      // {"type": "BasicStateBehaviour"}, got 5.
      ctx.Error(fmt::format("expected a {} like {{\"type\": \"{}\"}}, got {}", what, kinds_.front().name, j.dump()));
      return false;
    }
    const std::string name = j["type"].get<std::string>();
    const Kind* kind = nullptr;
    // The loop has no break, so of two kinds with the same name the later one would be chosen.
    // Names within one set should stay distinct.
    for (auto& k : kinds_)
      if (k.name == name) kind = &k;
    if (!kind) {
      // Kept in a variable so that the "type" step is still part of the context's path while the
      // error is reported.
      auto scope = ctx.Push("type");
      ctx.Error(fmt::format("\"{}\" is not a {}{}", name, what, engine::DidYouMean(name, Names())));
      return false;
    }
    std::unique_ptr<I> object = kind->make();
    // "type" has done its job by now and is not a registered field of the classes added here. It
    // is removed from a copy because j is const.
    engine::json fields = j;
    fields.erase("type");
    // The lookup goes by C++ type, so a kind needs its own r.Struct registration as well as its
    // Add. If the fields fail to decode, the half-filled object is freed here by its unique_ptr.
    if (!engine::detail::DecodeStruct(fields, kind->self(object.get()), ctx.types.Find(kind->cpp), kind->name, ctx))
      return false;
    *static_cast<std::unique_ptr<I>*>(dst) = std::move(object);
    // Ownership has passed to the pointer at dst by this point, and the local one is empty.
    return true;
  }

  // The reverse of Decode: the object's fields, plus the "type" that names its class. An empty
  // pointer is written as null, and so is an object whose class was not added.
  engine::json Encode(const void* src, const TypeRegistry& types) const {
    const auto& p = *static_cast<const std::unique_ptr<I>*>(src);
    if (!p) return nullptr;
    for (auto& k : kinds_)
      if (std::type_index(typeid(*p)) == k.cpp) {
        engine::json o = engine::detail::EncodeStruct(k.self(p.get()), types.Find(k.cpp), types);
        // Puts back the key that Decode strips before reading the fields, so the written object
        // can be read again.
        o["type"] = k.name;
        return o;
      }
    return nullptr;
  }

  // In the order of the Add calls. After Register the filled list lives in the shared object and
  // is only read.
  std::vector<Kind> kinds_;
};

// ---------------------------------------------------------------------------------------------
// Data bank assets

template <typename A, typename T>
engine::TypeBuilder<A> ValueAsset(TypeRegistry& r, const char* name) {
  // The registered base is the untyped ScriptableData<>. The typed layer ScriptableData<T> in
  // between is not registered, so its members are lifted to A here, once for each asset type.
  auto b = r.Asset<A, ScriptableData<>>(name);
  // Content sets m_editorValue, while "Value" comes from a getter on a const asset and so can only
  // be read. Changes at run time go through SetValue.
  b.Field("m_editorValue", FieldOf<A>(&ScriptableData<T>::m_editorValue))
      .Live("Value", [](const A& a) { return a.Value(); })
      .Method("SetValue", OpOf<A>(&ScriptableData<T>::SetValue));
  // Handing the builder back lets a caller chain more members, as StringScriptableData does with
  // its FromObject overloads.
  return b;
}

// Both Invoke overloads share one name: the one without arguments and the one that takes a
// payload. The casts are needed to tell them apart, since &ScriptableEventOf<T>::Invoke alone is
// ambiguous.
template <typename A, typename T>
void EventAsset(TypeRegistry& r, const char* name) {
  r.Asset<A, BaseScriptableEvent>(name)
      .Field("m_eventValue", FieldOf<A>(&ScriptableEventOf<T>::m_eventValue))
      .Method("Invoke", OpOf<A>(static_cast<void (ScriptableEventOf<T>::*)()>(&ScriptableEventOf<T>::Invoke)))
      .Method("Invoke", OpOf<A>(static_cast<void (ScriptableEventOf<T>::*)(const T&)>(&ScriptableEventOf<T>::Invoke)));
}

// Each base is registered ahead of the assets that name it as their base: ReferenceBase first,
// then ScriptableData and BaseScriptableEvent before their typed assets. Keep that order when
// adding types.
void RegisterBankAssets(TypeRegistry& r) {
  r.Asset<ReferenceBase>("ReferenceBase").Field("UseNameAsKey", &ReferenceBase::UseNameAsKey).Abstract();
  r.Asset<ScriptableData<>, ReferenceBase>("ScriptableData")
      .Field("SaveRuntimeEditorChanges", &ScriptableData<>::SaveRuntimeEditorChanges)
      .Field("AllowChangesInDrawer", &ScriptableData<>::AllowChangesInDrawer);
  ValueAsset<BoolScriptableData, bool>(r, "BoolScriptableData");
  ValueAsset<FloatScriptableData, float>(r, "FloatScriptableData");
  ValueAsset<IntScriptableData, int>(r, "IntScriptableData");
  ValueAsset<QuaternionScriptableData, engine::Quaternion>(r, "QuaternionScriptableData");
  ValueAsset<Vector2ScriptableData, engine::Vector2>(r, "Vector2ScriptableData");
  ValueAsset<Vector3ScriptableData, engine::Vector3>(r, "Vector3ScriptableData");
  // Four overloads under a single name, told apart by their parameter: bool, int, float or string.
  // Another source type needs both an overload in the class and a line here.
  ValueAsset<StringScriptableData, std::string>(r, "StringScriptableData")
      .Method("FromObject", static_cast<void (StringScriptableData::*)(bool)>(&StringScriptableData::FromObject))
      .Method("FromObject", static_cast<void (StringScriptableData::*)(int)>(&StringScriptableData::FromObject))
      .Method("FromObject", static_cast<void (StringScriptableData::*)(float)>(&StringScriptableData::FromObject))
      .Method("FromObject",
              static_cast<void (StringScriptableData::*)(const std::string&)>(&StringScriptableData::FromObject));

  r.Asset<BaseScriptableEvent, ReferenceBase>("BaseScriptableEvent");
  // Carries no payload, so it has no m_eventValue field and does not go through EventAsset. Its
  // Invoke is named without a cast, which works only while the method has no overloads.
  r.Asset<ScriptableEvent, BaseScriptableEvent>("ScriptableEvent")
      .Method("Invoke", &ScriptableEvent::Invoke)
      .Method("Raise", &ScriptableEvent::Raise);
  EventAsset<BoolScriptableEvent, bool>(r, "BoolScriptableEvent");
  EventAsset<FloatScriptableEvent, float>(r, "FloatScriptableEvent");
  EventAsset<IntScriptableEvent, int>(r, "IntScriptableEvent");
  EventAsset<QuaternionScriptableEvent, engine::Quaternion>(r, "QuaternionScriptableEvent");
  EventAsset<StringScriptableEvent, std::string>(r, "StringScriptableEvent");
  EventAsset<Vector2ScriptableEvent, engine::Vector2>(r, "Vector2ScriptableEvent");
  EventAsset<Vector3ScriptableEvent, engine::Vector3>(r, "Vector3ScriptableEvent");

  r.Asset<ServiceBase, ReferenceBase>("ServiceBase").Abstract();
  r.Component<MonoProxy>("MonoProxy");
}

// ---------------------------------------------------------------------------------------------
// Data bank listeners and accessors

template <typename L, typename T, typename D>
engine::TypeBuilder<L> ValueListener(TypeRegistry& r, const char* name) {
  // T and D must be the very arguments L passes to its ScriptableDataListener base. With others,
  // m_data belongs to an unrelated class and FieldOf does not compile. The wired events are left
  // to the caller, because they differ between listeners.
  auto b = r.Component<L>(name);
  b.Field("m_data", FieldOf<L>(&ScriptableDataListener<T, D>::m_data));
  return b;
}
// The counterpart for event assets, with the same demand on T and D. Here m_event is the asset
// that is listened to.
template <typename L, typename T, typename D>
engine::TypeBuilder<L> EventListenerOf(TypeRegistry& r, const char* name) {
  auto b = r.Component<L>(name);
  b.Field("m_event", FieldOf<L>(&ScriptableEventListenerBase<T, D>::m_event));
  return b;
}
// Fits only listeners built on ChangedDataListener, where OnChanged sits in the base. The bool and
// vector listeners declare OnChanged themselves along with further events, so they use
// ValueListener directly.
template <typename L, typename T, typename D>
void ChangedListener(TypeRegistry& r, const char* name) {
  ValueListener<L, T, D>(r, name).Field("OnChanged", FieldOf<L>(&ChangedDataListener<T, D>::OnChanged));
}
// For listeners built on InvokedEventListener. Bool belongs here, unlike among the value
// listeners, because its event listener has no separate true and false events.
template <typename L, typename T, typename D>
void InvokedListener(TypeRegistry& r, const char* name) {
  EventListenerOf<L, T, D>(r, name).Field("OnInvoked", FieldOf<L>(&InvokedEventListener<T, D>::OnInvoked));
}

// dataKey is declared in DataAccessor<>, which the typed accessors share, so A is the only
// argument needed. These are value structs, meant to sit inside other types rather than to stand
// alone.
template <typename A>
void DataAccessorStruct(TypeRegistry& r, const char* name) {
  r.Struct<A>(name).Field("dataKey", FieldOf<A>(&DataAccessor<>::dataKey));
}
template <typename A>
void EventAccessorStruct(TypeRegistry& r, const char* name) {
  r.Struct<A>(name).Field("eventKey", FieldOf<A>(&EventAccessorBase::eventKey));
}

// These listeners hold a dataName field where the ones above hold an asset pointer. Base has to
// repeat the listener's real base class exactly, including WiredEvent<T> as the event type, or the
// lifted members do not convert.
template <typename L, typename T, typename D>
engine::TypeBuilder<L> KeyDataListener(TypeRegistry& r, const char* name) {
  using Base = DataListenerBase<T, engine::WiredEvent<T>, D>;
  auto b = r.Component<L>(name);
  b.Field("dataName", FieldOf<L>(&Base::dataName)).Field("OnValueChange", FieldOf<L>(&Base::OnValueChange));
  return b;
}
// Besides its fields, such a listener exposes both forms of Invoke, without and with a payload.
// They are lifted from the base in the same way as in EventAsset.
template <typename L, typename T, typename D>
void KeyEventListener(TypeRegistry& r, const char* name) {
  using Base = EventListenerBase<T, engine::WiredEvent<T>, D>;
  r.Component<L>(name)
      .Field("eventName", FieldOf<L>(&Base::eventName))
      .Field("OnInvoked", FieldOf<L>(&Base::OnInvoked))
      .Method("Invoke", OpOf<L>(static_cast<void (Base::*)()>(&Base::Invoke)))
      .Method("Invoke", OpOf<L>(static_cast<void (Base::*)(const T&)>(&Base::Invoke)));
}

void RegisterBankListeners(TypeRegistry& r) {
  using engine::Quaternion;
  using engine::Vector2;
  using engine::Vector3;
  // The three untyped listeners declare their fields themselves, so plain member pointers do and
  // no lifting is needed.
  r.Component<ScriptableEventListener>("ScriptableEventListener")
      .Field("m_event", &ScriptableEventListener::m_event)
      .Field("OnInvoked", &ScriptableEventListener::OnInvoked);
  // In this listener m_event is the outgoing wired event and m_data the source. In the event
  // listeners m_event is the source asset, so the same field name means opposite ends.
  r.Component<RawScriptableDataListener>("RawScriptableDataListener")
      .Field("m_data", &RawScriptableDataListener::m_data)
      .Field("m_event", &RawScriptableDataListener::m_event);
  r.Component<RawScriptableEventListener>("RawScriptableEventListener")
      .Field("m_event", &RawScriptableEventListener::m_event)
      .Field("OnInvoked", &RawScriptableEventListener::OnInvoked);

  // A change to true raises OnChanged with true and then OnTrue; a change to false raises
  // OnChanged and then OnFalse.
  ValueListener<BoolScriptableDataListener, bool, BoolScriptableData>(r, "BoolScriptableDataListener")
      .Field("OnChanged", &BoolScriptableDataListener::OnChanged)
      .Field("OnTrue", &BoolScriptableDataListener::OnTrue)
      .Field("OnFalse", &BoolScriptableDataListener::OnFalse);
  ChangedListener<IntScriptableDataListener, int, IntScriptableData>(r, "IntScriptableDataListener");
  ChangedListener<FloatScriptableDataListener, float, FloatScriptableData>(r, "FloatScriptableDataListener");
  ChangedListener<StringScriptableDataListener, std::string, StringScriptableData>(r, "StringScriptableDataListener");
  ChangedListener<QuaternionScriptableDataListener, Quaternion, QuaternionScriptableData>(
      r, "QuaternionScriptableDataListener");
  // The axis events are raised on every change of the vector, whether or not that axis moved.
  // Going from (1, 2) to (1, 3) raises OnChanged, then OnXChanged with 1, then OnYChanged with 3.
  ValueListener<Vector2ScriptableDataListener, Vector2, Vector2ScriptableData>(r, "Vector2ScriptableDataListener")
      .Field("OnChanged", &Vector2ScriptableDataListener::OnChanged)
      .Field("OnXChanged", &Vector2ScriptableDataListener::OnXChanged)
      .Field("OnYChanged", &Vector2ScriptableDataListener::OnYChanged);
  ValueListener<Vector3ScriptableDataListener, Vector3, Vector3ScriptableData>(r, "Vector3ScriptableDataListener")
      .Field("OnChanged", &Vector3ScriptableDataListener::OnChanged)
      .Field("OnXChanged", &Vector3ScriptableDataListener::OnXChanged)
      .Field("OnYChanged", &Vector3ScriptableDataListener::OnYChanged)
      .Field("OnZChanged", &Vector3ScriptableDataListener::OnZChanged);

  InvokedListener<BoolScriptableEventListener, bool, BoolScriptableEvent>(r, "BoolScriptableEventListener");
  InvokedListener<IntScriptableEventListener, int, IntScriptableEvent>(r, "IntScriptableEventListener");
  InvokedListener<FloatScriptableEventListener, float, FloatScriptableEvent>(r, "FloatScriptableEventListener");
  InvokedListener<StringScriptableEventListener, std::string, StringScriptableEvent>(r, "StringScriptableEventListener");
  InvokedListener<QuaternionScriptableEventListener, Quaternion, QuaternionScriptableEvent>(
      r, "QuaternionScriptableEventListener");
  EventListenerOf<Vector2ScriptableEventListener, Vector2, Vector2ScriptableEvent>(r, "Vector2ScriptableEventListener")
      .Field("OnInvoked", &Vector2ScriptableEventListener::OnInvoked)
      .Field("OnInvokedWithX", &Vector2ScriptableEventListener::OnInvokedWithX)
      .Field("OnInvokedWithY", &Vector2ScriptableEventListener::OnInvokedWithY);
  EventListenerOf<Vector3ScriptableEventListener, Vector3, Vector3ScriptableEvent>(r, "Vector3ScriptableEventListener")
      .Field("OnInvoked", &Vector3ScriptableEventListener::OnInvoked)
      .Field("OnInvokedWithX", &Vector3ScriptableEventListener::OnInvokedWithX)
      .Field("OnInvokedWithY", &Vector3ScriptableEventListener::OnInvokedWithY)
      .Field("OnInvokedWithZ", &Vector3ScriptableEventListener::OnInvokedWithZ);

  DataAccessorStruct<BoolDataAccessor>(r, "BoolDataAccessor");
  DataAccessorStruct<FloatDataAccessor>(r, "FloatDataAccessor");
  DataAccessorStruct<IntDataAccessor>(r, "IntDataAccessor");
  DataAccessorStruct<DoubleDataAccessor>(r, "DoubleDataAccessor");
  DataAccessorStruct<QuaternionDataAccessor>(r, "QuaternionDataAccessor");
  DataAccessorStruct<StringDataAccessor>(r, "StringDataAccessor");
  DataAccessorStruct<Vector2DataAccessor>(r, "Vector2DataAccessor");
  DataAccessorStruct<Vector3DataAccessor>(r, "Vector3DataAccessor");
  // The accessor without a payload; eventKey comes from EventAccessorBase, so it registers just
  // like the typed ones.
  EventAccessorStruct<EventAccessor<>>(r, "EventAccessor");
  EventAccessorStruct<BoolEventAccessor>(r, "BoolEventAccessor");
  EventAccessorStruct<FloatEventAccessor>(r, "FloatEventAccessor");
  EventAccessorStruct<IntEventAccessor>(r, "IntEventAccessor");
  EventAccessorStruct<DoubleEventAccessor>(r, "DoubleEventAccessor");
  EventAccessorStruct<QuaternionEventAccessor>(r, "QuaternionEventAccessor");
  EventAccessorStruct<StringEventAccessor>(r, "StringEventAccessor");
  EventAccessorStruct<Vector2EventAccessor>(r, "Vector2EventAccessor");
  EventAccessorStruct<Vector3EventAccessor>(r, "Vector3EventAccessor");

  // Toggle makes sense for bool alone, so it is chained here and not put into KeyDataListener.
  KeyDataListener<BoolDataListener, bool, BoolDataAccessor>(r, "BoolDataListener")
      .Method("Toggle", &BoolDataListener::Toggle);
  KeyDataListener<DoubleDataListener, double, DoubleDataAccessor>(r, "DoubleDataListener");
  KeyDataListener<FloatDataListener, float, FloatDataAccessor>(r, "FloatDataListener");
  KeyDataListener<IntDataListener, int, IntDataAccessor>(r, "IntDataListener");
  KeyDataListener<QuaternionDataListener, Quaternion, QuaternionDataAccessor>(r, "QuaternionDataListener");
  KeyDataListener<StringDataListener, std::string, StringDataAccessor>(r, "StringDataListener");
  KeyDataListener<Vector2DataListener, Vector2, Vector2DataAccessor>(r, "Vector2DataListener");
  KeyDataListener<Vector3DataListener, Vector3, Vector3DataAccessor>(r, "Vector3DataListener");
  KeyEventListener<BoolEventListenerBase, bool, BoolEventAccessor>(r, "BoolEventListenerBase");
  KeyEventListener<DoubleEventListenerBase, double, DoubleEventAccessor>(r, "DoubleEventListenerBase");
  KeyEventListener<FloatEventListenerBase, float, FloatEventAccessor>(r, "FloatEventListenerBase");
  KeyEventListener<IntEventListenerBase, int, IntEventAccessor>(r, "IntEventListenerBase");
  KeyEventListener<QuaternionEventListenerBase, Quaternion, QuaternionEventAccessor>(r, "QuaternionEventListenerBase");
  KeyEventListener<StringEventListenerBase, std::string, StringEventAccessor>(r, "StringEventListenerBase");
  KeyEventListener<Vector2EventListenerBase, Vector2, Vector2EventAccessor>(r, "Vector2EventListenerBase");
  KeyEventListener<Vector3EventListenerBase, Vector3, Vector3EventAccessor>(r, "Vector3EventListenerBase");
  // The listener without a payload has a single Invoke and is spelled out here, because
  // KeyEventListener expects a typed base with two overloads.
  r.Component<EventListener>("EventListener")
      .Field("eventName", &EventListener::eventName)
      .Field("OnInvoked", &EventListener::OnInvoked)
      .Method("Invoke", &EventListener::Invoke);
}

// ---------------------------------------------------------------------------------------------
// State machine

template <typename C, typename TD, typename T>
void Condition(TypeRegistry& r, const char* name) {
  using Base = ConditionData<TD, T>;
  // The concrete condition classes share these five members through ConditionData<TD, T>, so one
  // template covers them all. TD is the value asset type and T the plain value it holds.
  r.Struct<C>(name)
      .Field("m_Data", FieldOf<C>(&Base::m_Data))
      .Field("m_compareLocal", FieldOf<C>(&Base::m_compareLocal))
      .Field("m_ComparedLocal", FieldOf<C>(&Base::m_ComparedLocal))
      .Field("m_ComparedData", FieldOf<C>(&Base::m_ComparedData))
      .Field("m_comparison", FieldOf<C>(&Base::m_comparison));
}

// A new behaviour or condition takes two steps: register the class as a struct with its fields,
// then Add it to its set. The set supplies the name, and the struct supplies the fields that
// Decode and Encode look up.
void RegisterStateMachine(TypeRegistry& r) {
  r.Enum<TransitionMode>("TransitionMode", {{"Automatic", TransitionMode::Automatic},
                                            {"Manual", TransitionMode::Manual},
                                            {"AutomaticAndManual", TransitionMode::AutomaticAndManual}});
  using Comparison = ConditionData<>::Comparison;
  // Taken from ConditionData<> and registered once, not once for each value type.
  r.Enum<Comparison>("Comparison", {{"Greater", Comparison::Greater},
                                    {"Less", Comparison::Less},
                                    {"Equals", Comparison::Equals},
                                    {"NotEqual", Comparison::NotEqual}});

  r.Struct<BasicStateBehaviour>("BasicStateBehaviour");
  r.Struct<EventStateBehaviour>("EventStateBehaviour")
      .Field("_name", &EventStateBehaviour::_name)
      .Field("onEnter", &EventStateBehaviour::onEnter)
      .Field("onUpdate", &EventStateBehaviour::onUpdate)
      .Field("onExit", &EventStateBehaviour::onExit)
      .Field("onFixedUpdate", &EventStateBehaviour::onFixedUpdate);
  r.Struct<NestedState>("NestedState").Field("state", &NestedState::state);
  // The list element type is std::unique_ptr<IStateBehaviour>, so one "stateBehaviours" list can
  // mix these classes.
  Kinds<IStateBehaviour>()
      .Add<BasicStateBehaviour>("BasicStateBehaviour")
      .Add<EventStateBehaviour>("EventStateBehaviour")
      .Add<NestedState>("NestedState")
      .Register(r, "state behaviour");

  Condition<BoolConditionData, BoolScriptableData, bool>(r, "BoolConditionData");
  Condition<FloatConditionData, FloatScriptableData, float>(r, "FloatConditionData");
  Condition<IntConditionData, IntScriptableData, int>(r, "IntConditionData");
  Condition<StringConditionData, StringScriptableData, std::string>(r, "StringConditionData");
  Kinds<IStateMachineTransitionCompare>()
      .Add<BoolConditionData>("BoolConditionData")
      .Add<FloatConditionData>("FloatConditionData")
      .Add<IntConditionData>("IntConditionData")
      .Add<StringConditionData>("StringConditionData")
      .Register(r, "transition condition");

  // Reports each NestedState that names no state. Entries are checked one by one without stopping,
  // so one load shows all of them.
  r.Asset<State>("State").Field("stateBehaviours", &State::stateBehaviours).Validate([](State& state, engine::DecodeContext& ctx) {
    for (size_t i = 0; i < state.stateBehaviours.size(); ++i) {
      // The cast yields null for other behaviours and also for an empty entry, and the next line
      // skips both.
      const auto* nested = dynamic_cast<const NestedState*>(state.stateBehaviours[i].get());
      if (!nested || nested->state) continue;
      // Two steps of the path, the list and then the zero-based index, so a fault in the second
      // entry is reported under stateBehaviours, 1.
      auto at = ctx.Push("stateBehaviours");
      auto item = ctx.Push(i);
      ctx.Error("a NestedState needs its \"state\"");
    }
  });
  r.Struct<StateTransition>("StateTransition")
      .Field("startState", &StateTransition::startState)
      .Field("endState", &StateTransition::endState)
      .Field("transitionMode", &StateTransition::transitionMode)
      .Field("transitionConditions", &StateTransition::transitionConditions);
  r.Asset<StateMachineDescription>("StateMachineDescription")
      .Field("_stateTransitions", &StateMachineDescription::_stateTransitions)
      .Field("_startingState", &StateMachineDescription::_startingState)
      .Method("StartTransition", &StateMachineDescription::StartTransition)
      .Validate([](StateMachineDescription& machine, engine::DecodeContext& ctx) {
        // A transition without one of its ends can never be taken as meant; taken automatically,
        // it would fail every frame.
        auto at = ctx.Push("_stateTransitions");
        // The list's step is pushed once outside the loop and each index inside it, so an index is
        // dropped again before the next one is pushed.
        for (size_t i = 0; i < machine._stateTransitions.size(); ++i) {
          const StateTransition& t = machine._stateTransitions[i];
          auto item = ctx.Push(i);
          // Both ends are tested independently, so a transition with neither gives two errors.
          for (auto [field, state] : {std::pair{"startState", t.startState}, {"endState", t.endState}})
            if (!state) {
              // Narrows the path to the absent field: a third transition without its end is
              // reported under _stateTransitions, 2, endState.
              auto f = ctx.Push(field);
              ctx.Error(fmt::format("a transition needs its {}", field));
            }
        }
      });

  r.Component<StateMachineManager>("StateMachineManager")
      .Field("description", &StateMachineManager::description)
      .Live("CurrentState",
            [](const StateMachineManager& m) {
              // There may be no runner, or a runner without a current state. Both give an empty
              // string, so reading this is fine before the machine has started.
              const StateMachineRunner* runner = m.Runner();
              return runner && runner->CurrentState() ? runner->CurrentState()->Name() : std::string();
            })
      .Live("RecentChanges", [](const StateMachineManager& m) {
        // Without a runner the list is empty.
        return m.Runner() ? m.Runner()->RecentChanges() : std::vector<std::string>();
      });
  r.Component<StateEventListener>("StateEventListener")
      .Field("state", &StateEventListener::state)
      .Field("onEnterState", &StateEventListener::onEnterState)
      .Field("onExitState", &StateEventListener::onExitState)
      .Field("onUpdateState", &StateEventListener::onUpdateState)
      .Field("onFixedUpdateState", &StateEventListener::onFixedUpdateState);
  r.Component<StateTransitionListener>("StateTransitionListener")
      .Field("stateMachine", &StateTransitionListener::stateMachine)
      .Field("startState", &StateTransitionListener::startState)
      .Field("endState", &StateTransitionListener::endState)
      .Field("onTransition", &StateTransitionListener::onTransition);
}

}  // namespace

// The one function here that is visible outside; the helpers above sit in an unnamed namespace.
// The state machine comes last, and its conditions refer to value assets registered by
// RegisterBankAssets.
void RegisterFrameworkTypes(TypeRegistry& types) {
  types.Component<StartEvent>("StartEvent").Field("onStart", &StartEvent::onStart);
  RegisterBankAssets(types);
  RegisterBankListeners(types);
  RegisterStateMachine(types);
}
