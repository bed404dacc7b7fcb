#pragma once
// The reflection registry: every component, data asset, value struct and enum that content can
// name registers here once, beside its class, with its fields and the operations content may
// call. The loader, the content checker and the developer inspector all read this one registry.
//
//   void Crowd::Register(engine::TypeRegistry& r) {
//     r.Component<Crowd>("Crowd")
//         .Field("crowdSpeed", &Crowd::crowdSpeed)
//         .Field("onLose", &Crowd::onLose)
//         .Method("OnInGameEnter", &Crowd::OnInGameEnter)
//         .Method("Multiply", &Crowd::Multiply);
//   }
//
// Sections: value types (how a C++ type reads from JSON) · fields and operations · type info ·
// the registry and its builders · the value-type implementations.
#include <array>
#include <tuple>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ContentError.h"
#include "engine/content/Value.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

using json = nlohmann::json;
class TypeRegistry;
struct TypeInfo;

// ---------------------------------------------------------------------------------------------
// Decoding context: where in which file we are, and how references resolve.

// What an object reference in a file points at.
struct ResolvedRef {
  Object* object = nullptr;      // null while only checking, or for a null reference
  const TypeInfo* type = nullptr;  // the target's registered type (SceneObject, a component, an asset)
  bool ok = false;
};

struct DecodeContext {
  DecodeContext(const TypeRegistry& t, ContentErrors& e, std::string f, std::string p)
      : types(t), errors(e), file(std::move(f)), pointer(std::move(p)) {}
  const TypeRegistry& types;
  ContentErrors& errors;
  std::string file;
  std::string pointer;
  bool checking = false;  // validating without a live tree: references resolve to nothing
  // Set by the loader. `component` may be empty (the object itself) or a type name.
  std::function<ResolvedRef(std::string_view path, std::string_view component)> object;
  std::function<ResolvedRef(std::string_view name)> asset;
  std::function<Template*(std::string_view name, bool& ok)> templ;

  void Error(std::string message) { errors.Add(file, pointer, std::move(message)); }
  // Appends a JSON pointer segment for the life of the returned guard.
  struct Scope {
    DecodeContext& ctx;
    size_t length;
    ~Scope() { ctx.pointer.resize(length); }
  };
  [[nodiscard]] Scope Push(std::string_view segment);
  [[nodiscard]] Scope Push(size_t index) { return Push(std::to_string(index)); }
};

// ---------------------------------------------------------------------------------------------
// Value types

struct ValueType {
  enum class Kind { Scalar, Enum, Struct, List, Reference, Event, Custom };
  std::string name;
  Kind kind = Kind::Scalar;
  std::type_index cpp = typeid(void);
  const ValueType* element = nullptr;  // lists
  // Reads `j` into the value at `dst`; on failure records an error in ctx and returns false.
  std::function<bool(const json& j, void* dst, DecodeContext& ctx)> decode;
  // Writes the value for the inspector and the defaults listing.
  std::function<json(const void* src, const TypeRegistry& r)> encode;
};

// ---------------------------------------------------------------------------------------------
// Fields and operations

struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  const TypeInfo* owner = nullptr;
  // `self` points at the declaring class (see TypeInfo::cast).
  std::function<bool(void* self, const json& j, DecodeContext& ctx)> read;
  std::function<json(const void* self, const TypeRegistry& r)> write;
  // A template field whose template is instantiated when the component is created (a pool's
  // preload): the loader refuses a template that would so make copies of itself.
  bool instantiates = false;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  const ValueType* argType = nullptr;
  // Reads a fixed argument written in a file into the Value the operation will receive.
  std::function<bool(const json& j, Value& out, DecodeContext& ctx)> decodeArg;
  const TypeInfo* owner = nullptr;
  // Calls the operation on `target` (an instance of the owner type). Returns false (and logs)
  // when the argument cannot be passed.
  std::function<bool(Object& target, const Value& arg)> invoke;
};

// ---------------------------------------------------------------------------------------------
// Type info

struct TypeInfo {
  enum class Category { SceneObject, Component, DataAsset, Struct };
  std::string name;
  Category category = Category::Struct;
  std::type_index cpp = typeid(void);
  std::type_index baseCpp = typeid(void);
  const TypeInfo* base = nullptr;  // linked when the registry is sealed
  std::vector<FieldInfo> fields;
  // Run-time values the inspector shows beside the fields, never read from content (no `read`).
  std::vector<FieldInfo> live;
  std::vector<MethodInfo> methods;
  const ComponentHooks* hooks = nullptr;
  std::function<std::unique_ptr<Component>()> makeComponent;
  std::function<std::unique_ptr<DataAsset>()> makeAsset;
  std::function<std::shared_ptr<void>()> makeStruct;  // a default-constructed value struct
  std::function<void*(Object*)> cast;                   // Object* to this class, or null
  // Checks a data asset as a whole once its fields are read (rules spanning fields); optional.
  std::function<void(void* self, DecodeContext& ctx)> validate;
  bool abstract = false;

  bool IsA(const TypeInfo* other) const;
  const FieldInfo* FindField(std::string_view name) const;    // own or inherited
  std::vector<const MethodInfo*> FindMethods(std::string_view name) const;
  std::vector<std::string> FieldNames() const;
  std::vector<std::string> MethodNames() const;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::pair<std::string, int>* Find(std::string_view n) const;
  const std::pair<std::string, int>* Find(int v) const;
  std::vector<std::string> Names() const;
};

// ---------------------------------------------------------------------------------------------
// Registry and builders

template <typename C>
class TypeBuilder;

class TypeRegistry {
 public:
  TypeRegistry();
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  template <typename C, typename Base = engine::Component>
  TypeBuilder<C> Component(std::string name);
  template <typename C, typename Base = engine::DataAsset>
  TypeBuilder<C> Asset(std::string name);
  template <typename S>
  TypeBuilder<S> Struct(std::string name);
  template <typename E>
  void Enum(std::string name, std::vector<std::pair<std::string, E>> values);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index cpp) const;
  template <typename T>
  const TypeInfo* Find() const { return Find(std::type_index(typeid(T))); }
  // The registered type of an object's dynamic class (nearest registered base).
  const TypeInfo* TypeOf(const Object& o) const;
  const EnumInfo* FindEnum(std::type_index cpp) const;
  std::vector<std::string> TypeNames(TypeInfo::Category category) const;

  // Value types, made once per C++ type.
  template <typename T>
  const ValueType* ValueTypeFor();
  // Registers how a C++ type with no built-in reading (an authored curve, say) reads and writes.
  void CustomValue(std::type_index cpp, std::string name,
                   std::function<bool(const json&, void*, DecodeContext&)> decode,
                   std::function<json(const void*, const TypeRegistry&)> encode);

  const ValueType* CustomFor(std::type_index cpp) const;

  // Links base types; called by the loader before use (idempotent).
  void Seal() const;

  // A table a module keeps beside its types (the animated properties, say): one per C++ type,
  // made with its default constructor on first use and owned by this registry.
  template <typename T>
  T& Table() {
    auto& slot = tables_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <typename T>
  const T* FindTable() const {
    auto it = tables_.find(std::type_index(typeid(T)));
    return it == tables_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }

 private:
  template <typename C>
  friend class TypeBuilder;
  friend void RegisterCoreTypes(TypeRegistry& r);
  TypeInfo& NewType(std::string name, TypeInfo::Category category, std::type_index cpp, std::type_index base);
  const ValueType* Cached(std::type_index cpp) const;
  const ValueType* Store(std::unique_ptr<ValueType> v);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byCpp_;
  std::unordered_map<std::type_index, EnumInfo> enums_;
  std::unordered_map<std::type_index, std::unique_ptr<ValueType>> values_;
  std::unordered_map<std::type_index, std::unique_ptr<ValueType>> customs_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> tables_;
  mutable bool sealed_ = false;
};

// Registers the engine's own types (scene object, component, data asset) for content.
void RegisterCoreTypes(TypeRegistry& r);

namespace detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <typename T>
struct IsArray : std::false_type {};
template <typename T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
  using Element = T;
  static constexpr size_t size = N;
};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <typename T>
struct RefTarget {
  using type = std::remove_pointer_t<T>;
};
template <typename T>
struct RefTarget<Ref<T>> {
  using type = T;
};
template <typename T>
concept ObjectPointer = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>;
template <typename T>
concept WiredEventType = requires { typename T::IsWiredEvent; };

bool DecodeScalar(const json& j, bool& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, int& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, float& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, double& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, std::string& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, Vector2& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, Vector3& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, Quaternion& v, DecodeContext& ctx);
bool DecodeScalar(const json& j, Color& v, DecodeContext& ctx);
json EncodeScalar(bool v);
json EncodeScalar(int v);
json EncodeScalar(float v);
json EncodeScalar(double v);
json EncodeScalar(const std::string& v);
json EncodeScalar(const Vector2& v);
json EncodeScalar(const Vector3& v);
json EncodeScalar(const Quaternion& v);
json EncodeScalar(const Color& v);

bool DecodeEnum(const json& j, int& v, const EnumInfo* info, std::string_view typeName, DecodeContext& ctx);
json EncodeEnum(int v, const EnumInfo* info);
// Reads a reference ({"object": path, "component": type} / {"asset": name} / {"template": name} /
// null) and checks the target against `want` (null: any). Returns the target or null.
bool DecodeObjectRef(const json& j, const TypeInfo* want, std::string_view wantName, bool wantSceneObject,
                     ResolvedRef& out, DecodeContext& ctx);
bool DecodeTemplateRef(const json& j, Template*& out, DecodeContext& ctx);
json EncodeObjectRef(const Object* o);
bool DecodeStruct(const json& j, void* dst, const TypeInfo* info, std::string_view typeName, DecodeContext& ctx);
json EncodeStruct(const void* src, const TypeInfo* info, const TypeRegistry& r);

template <typename T>
std::string PrettyName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, int>) return "int";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, std::string>) return "string";
  else if constexpr (std::is_same_v<T, Vector2>) return "Vector2";
  else if constexpr (std::is_same_v<T, Vector3>) return "Vector3";
  else if constexpr (std::is_same_v<T, Quaternion>) return "Quaternion";
  else if constexpr (std::is_same_v<T, Color>) return "Color";
  else return typeid(T).name();
}
}  // namespace detail

template <typename C>
class TypeBuilder {
 public:
  TypeBuilder(TypeRegistry& r, TypeInfo& t) : r_(r), t_(t) {}

  // A public field, written directly (the same path as code).
  template <typename T>
  TypeBuilder& Field(std::string name, T C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.owner = &t_;
    f.type = r_.template ValueTypeFor<T>();
    const ValueType* vt = f.type;
    f.read = [member, vt](void* self, const json& j, DecodeContext& ctx) {
      return vt->decode(j, &(static_cast<C*>(self)->*member), ctx);
    };
    f.write = [member, vt](const void* self, const TypeRegistry& r) {
      return vt->encode(&(static_cast<const C*>(self)->*member), r);
    };
    t_.fields.push_back(std::move(f));
    return *this;
  }

  // A property written through its setter, as code writes it.
  template <typename G, typename S>
  TypeBuilder& Property(std::string name, G (C::*get)() const, void (C::*set)(S)) {
    using T = std::remove_cvref_t<S>;
    FieldInfo f;
    f.name = std::move(name);
    f.owner = &t_;
    f.type = r_.template ValueTypeFor<T>();
    const ValueType* vt = f.type;
    f.read = [get, set, vt](void* self, const json& j, DecodeContext& ctx) {
      C* c = static_cast<C*>(self);
      T value = static_cast<T>((c->*get)());
      if (!vt->decode(j, &value, ctx)) return false;
      (c->*set)(value);
      return true;
    };
    f.write = [get, vt](const void* self, const TypeRegistry& r) {
      const T value = static_cast<T>((static_cast<const C*>(self)->*get)());
      return vt->encode(&value, r);
    };
    t_.fields.push_back(std::move(f));
    return *this;
  }

  // The same with a check of the value read, before the setter sees it: `check` returns an error
  // message (empty when the value is fine), reported at the field's place in the file.
  template <typename G, typename S, typename Check>
  TypeBuilder& Property(std::string name, G (C::*get)() const, void (C::*set)(S), Check check) {
    using T = std::remove_cvref_t<S>;
    Property(std::move(name), get, set);
    FieldInfo& f = t_.fields.back();
    f.read = [get, set, vt = f.type, check](void* self, const json& j, DecodeContext& ctx) {
      C* c = static_cast<C*>(self);
      T value = static_cast<T>((c->*get)());
      if (!vt->decode(j, &value, ctx)) return false;
      if (std::string problem = check(value); !problem.empty()) {
        ctx.Error(std::move(problem));
        return false;
      }
      (c->*set)(value);
      return true;
    };
    return *this;
  }

  // A run-time value for the inspector (a data asset's current value, a machine's state): read
  // through `get` (a getter, or anything callable on a const C&), shown and never written.
  template <typename F>
  TypeBuilder& Live(std::string name, F get) {
    using T = std::remove_cvref_t<std::invoke_result_t<F, const C&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.owner = &t_;
    f.type = r_.template ValueTypeFor<T>();
    f.write = [get, vt = f.type](const void* self, const TypeRegistry& r) {
      const T value = std::invoke(get, *static_cast<const C*>(self));
      return vt->encode(&value, r);
    };
    t_.live.push_back(std::move(f));
    return *this;
  }

  // An operation content may call: no argument, or one of the kinds a Value carries.
  template <typename R, typename... A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
    return AddMethod<A...>(std::move(name), [fn](C& c, A... a) { (c.*fn)(a...); });
  }
  template <typename R, typename... A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
    return AddMethod<A...>(std::move(name), [fn](C& c, A... a) { (c.*fn)(a...); });
  }

  // A check of a data asset or a component as a whole, for rules that span fields (a name in one
  // list that must appear in another) or objects (a member listed by a crowd belongs to it). It
  // reports through ctx.Error, with ctx.pointer at the asset or component. An asset's check runs
  // once every asset is read without error, so it may look into the assets it refers to; a
  // component's runs in the loader's trial build (never in play), once the whole tree it is in
  // has its references in place.
  TypeBuilder& Validate(std::function<void(C&, DecodeContext&)> check) {
    t_.validate = [check = std::move(check)](void* self, DecodeContext& ctx) { check(*static_cast<C*>(self), ctx); };
    return *this;
  }

  // Marks the field registered last as a template that is instantiated when the component is
  // created (see FieldInfo::instantiates).
  TypeBuilder& Instantiates() {
    t_.fields.back().instantiates = true;
    return *this;
  }

  // A type content may not create on its own (a base class).
  TypeBuilder& Abstract() {
    t_.abstract = true;
    return *this;
  }

 private:
  template <typename... A, typename F>
  TypeBuilder& AddMethod(std::string name, F call) {
    static_assert(sizeof...(A) <= 1, "operations callable from content take at most one argument");
    MethodInfo m;
    m.name = std::move(name);
    m.owner = &t_;
    if constexpr (sizeof...(A) == 0) {
      m.invoke = [call](Object& target, const Value&) {
        call(static_cast<C&>(target));
        return true;
      };
    } else {
      using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
      m.arg = ArgKindOf<Arg>();
      m.argType = r_.template ValueTypeFor<Arg>();
      m.decodeArg = [vt = m.argType](const json& j, Value& out, DecodeContext& ctx) {
        Arg a{};
        if (!vt->decode(j, &a, ctx)) return false;
        out = ToValue(a);
        return true;
      };
      m.invoke = [call, opName = m.name](Object& target, const Value& arg) {
        Arg a{};
        if (!FromValue(arg, a)) {
          Log::ErrorF("Operation {} on \"{}\" cannot take that argument.", opName, target.name());
          return false;
        }
        call(static_cast<C&>(target), a);
        return true;
      };
    }
    t_.methods.push_back(std::move(m));
    return *this;
  }

  TypeRegistry& r_;
  TypeInfo& t_;
};

template <typename C, typename Base>
TypeBuilder<C> TypeRegistry::Component(std::string name) {
  static_assert(std::is_base_of_v<engine::Component, C>);
  TypeInfo& t = NewType(std::move(name), TypeInfo::Category::Component, typeid(C), typeid(Base));
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
    t.makeComponent = [] { return std::unique_ptr<engine::Component>(std::make_unique<C>()); };
    t.hooks = &HooksFor<C>();
  } else {
    t.abstract = true;
  }
  t.cast = [](Object* o) -> void* { return dynamic_cast<C*>(o); };
  return TypeBuilder<C>(*this, t);
}

template <typename C, typename Base>
TypeBuilder<C> TypeRegistry::Asset(std::string name) {
  static_assert(std::is_base_of_v<engine::DataAsset, C>);
  TypeInfo& t = NewType(std::move(name), TypeInfo::Category::DataAsset, typeid(C), typeid(Base));
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
    t.makeAsset = [] { return std::unique_ptr<engine::DataAsset>(std::make_unique<C>()); };
  } else {
    t.abstract = true;
  }
  t.cast = [](Object* o) -> void* { return dynamic_cast<C*>(o); };
  return TypeBuilder<C>(*this, t);
}

template <typename S>
TypeBuilder<S> TypeRegistry::Struct(std::string name) {
  TypeInfo& t = NewType(std::move(name), TypeInfo::Category::Struct, typeid(S), typeid(void));
  t.makeStruct = [] { return std::static_pointer_cast<void>(std::make_shared<S>()); };
  return TypeBuilder<S>(*this, t);
}

template <typename E>
void TypeRegistry::Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
  EnumInfo info;
  info.name = std::move(name);
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
  enums_[typeid(E)] = std::move(info);
}

// ---------------------------------------------------------------------------------------------
// Value types for each C++ type

template <typename T>
const ValueType* TypeRegistry::ValueTypeFor() {
  if (const ValueType* v = Cached(typeid(T))) return v;
  auto vt = std::make_unique<ValueType>();
  vt->cpp = typeid(T);
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, Vector2> ||
                std::is_same_v<T, Vector3> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>) {
    vt->name = detail::PrettyName<T>();
    vt->decode = [](const json& j, void* dst, DecodeContext& ctx) {
      return detail::DecodeScalar(j, *static_cast<T*>(dst), ctx);
    };
    vt->encode = [](const void* src, const TypeRegistry&) { return detail::EncodeScalar(*static_cast<const T*>(src)); };
  } else if constexpr (std::is_enum_v<T>) {
    vt->kind = ValueType::Kind::Enum;
    vt->name = typeid(T).name();
    vt->decode = [](const json& j, void* dst, DecodeContext& ctx) {
      const EnumInfo* info = ctx.types.FindEnum(typeid(T));
      int v = 0;
      if (!detail::DecodeEnum(j, v, info, typeid(T).name(), ctx)) return false;
      *static_cast<T*>(dst) = static_cast<T>(v);
      return true;
    };
    vt->encode = [](const void* src, const TypeRegistry& r) {
      return detail::EncodeEnum(static_cast<int>(*static_cast<const T*>(src)), r.FindEnum(typeid(T)));
    };
  } else if constexpr (detail::IsVector<T>::value) {
    using E = typename detail::IsVector<T>::Element;
    const ValueType* el = ValueTypeFor<E>();
    vt->kind = ValueType::Kind::List;
    vt->element = el;
    vt->name = "List<" + el->name + ">";
    vt->decode = [el](const json& j, void* dst, DecodeContext& ctx) {
      if (!j.is_array()) {
        ctx.Error("expected a list (JSON array), got " + std::string(j.type_name()));
        return false;
      }
      T& out = *static_cast<T*>(dst);
      T items(j.size());
      bool ok = true;
      for (size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Push(i);
        ok &= el->decode(j[i], &items[i], ctx);
      }
      if (ok) out = std::move(items);
      return ok;
    };
    vt->encode = [el](const void* src, const TypeRegistry& r) {
      json a = json::array();
      for (const E& e : *static_cast<const T*>(src)) a.push_back(el->encode(&e, r));
      return a;
    };
  } else if constexpr (detail::IsArray<T>::value) {
    using E = typename detail::IsArray<T>::Element;
    constexpr size_t N = detail::IsArray<T>::size;
    const ValueType* el = ValueTypeFor<E>();
    vt->kind = ValueType::Kind::List;
    vt->element = el;
    vt->name = "Array<" + el->name + "," + std::to_string(N) + ">";
    vt->decode = [el](const json& j, void* dst, DecodeContext& ctx) {
      if (!j.is_array() || j.size() != N) {
        ctx.Error("expected a list of exactly " + std::to_string(N) + " items");
        return false;
      }
      T items{};
      bool ok = true;
      for (size_t i = 0; i < N; ++i) {
        auto scope = ctx.Push(i);
        ok &= el->decode(j[i], &items[i], ctx);
      }
      if (ok) *static_cast<T*>(dst) = std::move(items);
      return ok;
    };
    vt->encode = [el](const void* src, const TypeRegistry& r) {
      json a = json::array();
      for (const E& e : *static_cast<const T*>(src)) a.push_back(el->encode(&e, r));
      return a;
    };
  } else if constexpr (detail::IsRef<T>::value || detail::ObjectPointer<T>) {
    using Target = typename detail::RefTarget<T>::type;
    vt->kind = ValueType::Kind::Reference;
    vt->name = std::string(detail::IsRef<T>::value ? "Ref<" : "Pointer<") + typeid(Target).name() + ">";
    if constexpr (std::is_base_of_v<Template, Target>) {
      vt->decode = [](const json& j, void* dst, DecodeContext& ctx) {
        Template* t = nullptr;
        if (!detail::DecodeTemplateRef(j, t, ctx)) return false;
        if constexpr (detail::IsRef<T>::value)
          static_cast<T*>(dst)->Reset(dynamic_cast<Target*>(t));
        else
          *static_cast<T*>(dst) = dynamic_cast<Target*>(t);
        return true;
      };
    } else {
      vt->decode = [](const json& j, void* dst, DecodeContext& ctx) {
        ResolvedRef ref;
        const TypeInfo* want = ctx.types.Find<Target>();
        if (!detail::DecodeObjectRef(j, want, typeid(Target).name(), std::is_same_v<Target, SceneObject>, ref, ctx))
          return false;
        Target* target = ref.object ? dynamic_cast<Target*>(ref.object) : nullptr;
        if constexpr (detail::IsRef<T>::value)
          static_cast<T*>(dst)->Reset(target);
        else
          *static_cast<T*>(dst) = target;
        return true;
      };
    }
    vt->encode = [](const void* src, const TypeRegistry&) {
      const Object* o;
      if constexpr (detail::IsRef<T>::value)
        o = static_cast<const T*>(src)->get();
      else
        o = *static_cast<const T*>(src);
      return detail::EncodeObjectRef(o);
    };
  } else if constexpr (detail::WiredEventType<T>) {
    vt->kind = ValueType::Kind::Event;
    vt->name = "WiredEvent";
    vt->decode = [](const json& j, void* dst, DecodeContext& ctx) { return static_cast<T*>(dst)->Decode(j, ctx); };
    vt->encode = [](const void* src, const TypeRegistry&) { return static_cast<const T*>(src)->Encode(); };
  } else if constexpr (std::is_class_v<T>) {
    // A value struct registered with Struct<T>(), or a custom value; looked up when read.
    vt->kind = ValueType::Kind::Struct;
    vt->name = typeid(T).name();
    vt->decode = [](const json& j, void* dst, DecodeContext& ctx) {
      if (const ValueType* custom = ctx.types.CustomFor(typeid(T))) return custom->decode(j, dst, ctx);
      return detail::DecodeStruct(j, dst, ctx.types.Find<T>(), typeid(T).name(), ctx);
    };
    vt->encode = [](const void* src, const TypeRegistry& r) {
      if (const ValueType* custom = r.CustomFor(typeid(T))) return custom->encode(src, r);
      return detail::EncodeStruct(src, r.Find<T>(), r);
    };
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be read from content");
  }
  return Store(std::move(vt));
}

}  // namespace engine
