/*
 * Keeps the registered types and enums, and turns JSON into C++ values and back for them. NewType
 * files each type under its name and its C++ type, and Seal later links each one to its base, so
 * lookups and inheritance walks depend on that linking. Decoders share a DecodeContext: they write
 * through a destination, return whether they succeeded, and report failures at the context's
 * current JSON pointer. Structs recurse through each field's own reader, while object, asset and
 * template references go out to resolver callbacks held in the context. Encoders make the opposite
 * trip and report no errors.
 */
#include "engine/content/TypeRegistry.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/Log.h"

namespace engine {

const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "nothing";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Double: return "double";
    case ArgKind::String: return "string";
    case ArgKind::Vector2: return "Vector2";
    case ArgKind::Vector3: return "Vector3";
    case ArgKind::Quaternion: return "Quaternion";
    case ArgKind::Color: return "Color";
    case ArgKind::Enum: return "enum";
    case ArgKind::Object: return "object reference";
    case ArgKind::Template: return "template reference";
  }
  // Reached only when the value is none of the kinds listed above.
  return "?";
}

// Remembers the pointer's length before appending, and the guard cuts back to that length when it
// dies. With "/fields" as the pointer, pushing "a/b" gives "/fields/a~1b", and the guard restores
// the first 7 characters. Guards must end in reverse order of creation, which block scoping gives.
// The guard refers to this context, so it must not outlive it.
DecodeContext::Scope DecodeContext::Push(std::string_view segment) {
  const size_t length = pointer.size();
  pointer += '/';
  for (char c : segment) {  // JSON pointer escapes
    if (c == '~')
      pointer += "~0";
    else if (c == '/')
      pointer += "~1";
    else
      pointer += c;
  }
  return Scope{*this, length};
}

// ---------------------------------------------------------------------------------------------
// Type info

bool TypeInfo::IsA(const TypeInfo* other) const {
  // Starts at the type itself, so a type counts as its own kind. Base links are filled in by Seal;
  // before that the chain may stop early.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

// Looks at the type's own fields before its base's, so a derived field hides a base field of the
// same name. The pointer leads into the fields vector, so registering another field on that type
// can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// Collects every match instead of stopping at the first, so overloads and base versions all come
// back, the most derived class first. The pointers lead into the methods vectors and share their
// lifetime.
std::vector<const MethodInfo*> TypeInfo::FindMethods(std::string_view n) const {
  std::vector<const MethodInfo*> out;
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) out.push_back(&m);
  return out;
}

std::vector<std::string> TypeInfo::FieldNames() const {
  std::vector<std::string> out;
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields) out.push_back(f.name);
  return out;
}

std::vector<std::string> TypeInfo::MethodNames() const {
  std::vector<std::string> out;
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods) out.push_back(m.name);
  return out;
}

const std::pair<std::string, int>* EnumInfo::Find(std::string_view n) const {
  for (auto& v : values)
    if (v.first == n) return &v;
  return nullptr;
}
// When two names share one value, the first registered is returned, and so it is the name
// EncodeEnum writes.
const std::pair<std::string, int>* EnumInfo::Find(int value) const {
  for (auto& v : values)
    if (v.second == value) return &v;
  return nullptr;
}
std::vector<std::string> EnumInfo::Names() const {
  std::vector<std::string> out;
  for (auto& v : values) out.push_back(v.first);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Registry

TypeRegistry::TypeRegistry() { RegisterCoreTypes(*this); }

// Each TypeInfo has its own allocation, so the returned reference and the raw pointers in both
// maps stay valid while types_ grows. A repeated name or C++ type redirects the lookup maps to the
// new entry; the earlier one remains in types_.
TypeInfo& TypeRegistry::NewType(std::string name, TypeInfo::Category category, std::type_index cpp,
                                std::type_index base) {
  if (byName_.count(name)) Log::ErrorF("The type \"{}\" is registered twice; the second one wins.", name);
  auto t = std::make_unique<TypeInfo>();
  t->name = std::move(name);
  t->category = category;
  t->cpp = cpp;
  t->baseCpp = base;
  TypeInfo* raw = t.get();
  types_.push_back(std::move(t));
  // The parameter was moved from above, so the key comes from the stored name.
  byName_[raw->name] = raw;
  byCpp_[cpp] = raw;
  // A new type may be the base of one already linked, or need a base itself, so the next lookup
  // has to link again.
  sealed_ = false;
  return *raw;
}

// Linking waits until lookup because a derived class may register before its base. It is const so
// that const lookups can call it; sealed_ makes repeated calls cheap.
void TypeRegistry::Seal() const {
  if (sealed_) return;
  for (auto& t : types_) {
    // A void base marks a root. A class naming itself as base is treated the same way, since
    // linking it to itself would make IsA and the field walks loop forever.
    if (t->baseCpp == typeid(void) || t->baseCpp == t->cpp) continue;
    auto it = byCpp_.find(t->baseCpp);
    t->base = it == byCpp_.end() ? nullptr : it->second;
  }
  sealed_ = true;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  Seal();
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index cpp) const {
  Seal();
  auto it = byCpp_.find(cpp);
  return it == byCpp_.end() ? nullptr : it->second;
}

// An exact match on the dynamic class is the quick path. Sealing comes first because the fallback
// compares candidates with IsA, which needs the base links.
const TypeInfo* TypeRegistry::TypeOf(const Object& o) const {
  Seal();
  if (auto it = byCpp_.find(typeid(o)); it != byCpp_.end()) return it->second;
  // An unregistered subclass: the most derived registered type it is an instance of.
  const TypeInfo* best = nullptr;
  for (auto& t : types_) {
    // Value structs have no cast function and are skipped. The const_cast only satisfies the
    // signature of cast, which tests the object's class.
    if (!t->cast || !t->cast(const_cast<Object*>(&o))) continue;
    // A candidate replaces the current best only if it derives from it, so registration order does
    // not matter between a base and its descendant: Component then Crowd moves on to Crowd, while
    // Crowd then Component stays at Crowd.
    if (!best || t->IsA(best)) best = t.get();
  }
  return best;
}

// The pointer leads into the map's node and survives later insertions. No sealing is needed, as
// enums have no base.
const EnumInfo* TypeRegistry::FindEnum(std::type_index cpp) const {
  auto it = enums_.find(cpp);
  return it == enums_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::TypeNames(TypeInfo::Category category) const {
  std::vector<std::string> out;
  for (auto& t : types_)
    if (t->category == category) out.push_back(t->name);
  return out;
}

// Custom readings are looked up first, so they take precedence over a built-in one made for the
// same C++ type.
const ValueType* TypeRegistry::Cached(std::type_index cpp) const {
  if (auto c = customs_.find(cpp); c != customs_.end()) return c->second.get();
  auto it = values_.find(cpp);
  return it == values_.end() ? nullptr : it->second.get();
}

const ValueType* TypeRegistry::CustomFor(std::type_index cpp) const {
  auto c = customs_.find(cpp);
  return c == customs_.end() ? nullptr : c->second.get();
}

// Fields keep the raw pointer returned here, so a stored entry must not be replaced while they use
// it; ValueTypeFor asks Cached first and stores only on a miss.
const ValueType* TypeRegistry::Store(std::unique_ptr<ValueType> v) {
  // Copied out before the move below empties v.
  const std::type_index key = v->cpp;
  auto& slot = values_[key];
  slot = std::move(v);
  return slot.get();
}

// Custom values live in their own map so that a class's generic reader can ask for one through
// CustomFor at read time. A custom value may therefore be registered after the fields that use it.
void TypeRegistry::CustomValue(std::type_index cpp, std::string name,
                               std::function<bool(const json&, void*, DecodeContext&)> decode,
                               std::function<json(const void*, const TypeRegistry&)> encode) {
  auto v = std::make_unique<ValueType>();
  v->cpp = cpp;
  v->kind = ValueType::Kind::Custom;
  v->name = std::move(name);
  v->decode = std::move(decode);
  v->encode = std::move(encode);
  customs_[cpp] = std::move(v);
}

// ---------------------------------------------------------------------------------------------
// Scalars

namespace detail {
namespace {
// Hands ok back unchanged, so a caller can test and report in one expression, or return
// Expect(false, ...) to fail with a message.
bool Expect(bool ok, DecodeContext& ctx, std::string_view what, const json& j) {
  if (!ok) ctx.Error(fmt::format("expected {}, got {}", what, j.dump()));
  return ok;
}
// Needs exactly n finite numbers. On failure, out may already hold the first few, so callers pass
// a local array and copy it only on success.
bool ReadFloats(const json& j, float* out, size_t n, DecodeContext& ctx, std::string_view what) {
  if (j.is_array() && j.size() == n) {
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number()) return Expect(false, ctx, what, j);
      out[i] = j[i].get<float>();
      // Checked after narrowing to float, so a number like 1e39, which becomes infinite there, is
      // refused too.
      if (!std::isfinite(out[i])) return Expect(false, ctx, what, j);
    }
    return true;
  }
  return Expect(false, ctx, what, j);
}
}  // namespace

bool DecodeScalar(const json& j, bool& v, DecodeContext& ctx) {
  if (!Expect(j.is_boolean(), ctx, "true or false", j)) return false;
  v = j.get<bool>();
  return true;
}
namespace {
// The whole number in j when it fits an int. An unsigned JSON number is read as unsigned: as a
// signed one, 18446744073709551615 would pass for -1.
bool FitsInt(const json& j) {
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
  // The JSON parser stores non-negative whole numbers as unsigned, so this branch mostly handles
  // negatives, down to -2147483648.
  return j.is_number_integer() && j.get<long long>() >= INT32_MIN && j.get<long long>() <= INT32_MAX;
}
}  // namespace

bool DecodeScalar(const json& j, int& v, DecodeContext& ctx) {
  // Range is tested before type so that 3000000000 is told its limits, while 2.5 or 2.0, both
  // stored as floating point, falls through to "a whole number".
  if (j.is_number_integer() && !FitsInt(j)) {
    ctx.Error(fmt::format("the whole number {} is too large for this field ({} to {})", j.dump(), INT32_MIN, INT32_MAX));
    return false;
  }
  if (!Expect(j.is_number_integer(), ctx, "a whole number", j)) return false;
  v = j.get<int>();
  return true;
}
bool DecodeScalar(const json& j, float& v, DecodeContext& ctx) {
  // The test is made in double, before narrowing. The limit sits just under the largest float,
  // about 3.4028e38, so 1e39 gets this message instead of becoming infinite.
  if (j.is_number() && std::isfinite(j.get<double>()) && std::abs(j.get<double>()) > 3.4e38) {
    ctx.Error(fmt::format("the number {} is too large for this field (a float)", j.dump()));
    return false;
  }
  if (!Expect(j.is_number() && std::isfinite(j.get<double>()), ctx, "a number", j)) return false;
  v = j.get<float>();
  return true;
}
bool DecodeScalar(const json& j, double& v, DecodeContext& ctx) {
  if (!Expect(j.is_number() && std::isfinite(j.get<double>()), ctx, "a number", j)) return false;
  v = j.get<double>();
  return true;
}
bool DecodeScalar(const json& j, std::string& v, DecodeContext& ctx) {
  if (!Expect(j.is_string(), ctx, "a text", j)) return false;
  v = j.get<std::string>();
  return true;
}
bool DecodeScalar(const json& j, Vector2& v, DecodeContext& ctx) {
  float f[2];
  if (!ReadFloats(j, f, 2, ctx, "[x, y]")) return false;
  v = {f[0], f[1]};
  return true;
}
bool DecodeScalar(const json& j, Vector3& v, DecodeContext& ctx) {
  float f[3];
  if (!ReadFloats(j, f, 3, ctx, "[x, y, z]")) return false;
  v = {f[0], f[1], f[2]};
  return true;
}
bool DecodeScalar(const json& j, Quaternion& v, DecodeContext& ctx) {
  Vector3 e;
  // The shape is checked here so that the message mentions Euler degrees. A wrong element inside a
  // list of three is reported by the Vector3 reader.
  if (!j.is_array() || j.size() != 3) return Expect(false, ctx, "Euler degrees [x, y, z]", j);
  if (!DecodeScalar(j, e, ctx)) return false;
  v = math::FromEuler(e);
  return true;
}
bool DecodeScalar(const json& j, Color& v, DecodeContext& ctx) {
  if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is tested first because sscanf would accept a longer string by its prefix.
    // "#ff8000" gives 255, 128, 0 with alpha left at 255, so the colour is (1, 0.502, 0, 1);
    // "#ff800080" also sets alpha to 0.502.
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!Expect(ok, ctx, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1", j)) return false;
    v = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return true;
  }
  // Alpha starts at 1, so a list of three numbers gives an opaque colour. Any other shape goes to
  // the four-number reader, which also reports the error.
  float f[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3) {
    if (!ReadFloats(j, f, 3, ctx, "[r, g, b]")) return false;
  } else if (!ReadFloats(j, f, 4, ctx, "a colour \"#rrggbb\" or [r, g, b(, a)] in 0..1")) {
    return false;
  }
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

json EncodeScalar(bool v) { return v; }
json EncodeScalar(int v) { return v; }
json EncodeScalar(float v) { return v; }
json EncodeScalar(double v) { return v; }
json EncodeScalar(const std::string& v) { return v; }
// A braced list of plain numbers becomes a JSON array, the form the matching reader expects.
json EncodeScalar(const Vector2& v) { return {v.x, v.y}; }
json EncodeScalar(const Vector3& v) { return {v.x, v.y, v.z}; }
// Writes Euler angles, as the reader takes them. Several triples can describe one rotation, so the
// numbers may differ from those originally read.
json EncodeScalar(const Quaternion& v) {
  const Vector3 e = math::ToEuler(v);
  return {e.x, e.y, e.z};
}
json EncodeScalar(const Color& v) { return {v.r, v.g, v.b, v.a}; }

// ---------------------------------------------------------------------------------------------
// Enums, references, structs

bool DecodeEnum(const json& j, int& v, const EnumInfo* info, std::string_view typeName, DecodeContext& ctx) {
  // The enum is looked up when a value is read, not when its field is registered, so a missing
  // registration shows up here.
  if (!info) {
    ctx.Error(fmt::format("the enum type {} is not registered", typeName));
    return false;
  }
  if (j.is_string()) {
    if (auto* e = info->Find(j.get<std::string>())) {
      v = e->second;
      return true;
    }
    ctx.Error(fmt::format("\"{}\" is not a value of {}{}", j.get<std::string>(), info->name,
                          DidYouMean(j.get<std::string>(), info->Names())));
    return false;
  }
  if (j.is_number_integer()) {
    // A number is taken only when it is one of the values: anything else would index past the
    // ends of tables kept per value.
    const std::pair<std::string, int>* e = FitsInt(j) ? info->Find(j.get<int>()) : nullptr;
    if (e) {
      v = e->second;
      return true;
    }
    ctx.Error(fmt::format("{} is not a value of {} (its values are {})", j.dump(), info->name,
                          fmt::join(info->Names(), ", ")));
    return false;
  }
  ctx.Error(fmt::format("expected a name of {}, got {}", info->name, j.dump()));
  return false;
}

// Falls back to the bare number when the enum is unregistered or the value has no name.
json EncodeEnum(int v, const EnumInfo* info) {
  if (info)
    if (auto* e = info->Find(v)) return e->first;
  return v;
}

bool DecodeObjectRef(const json& j, const TypeInfo* want, std::string_view wantName, bool wantSceneObject,
                     ResolvedRef& out, DecodeContext& ctx) {
  out = {};
  // A null reference is a valid value meaning no target, so it succeeds with no object and no
  // type.
  if (j.is_null()) {
    out.ok = true;
    return true;
  }
  if (!j.is_object()) {
    ctx.Error(fmt::format("expected a reference like {{\"object\": \"path\"}} or {{\"asset\": \"name\"}}, got {}",
                          j.dump()));
    return false;
  }
  // "asset" is tested first, so it decides when both keys are present.
  if (j.contains("asset")) {
    if (!j["asset"].is_string()) {
      ctx.Error("\"asset\" wants the name of a data asset");
      return false;
    }
    out = ctx.asset(j["asset"].get<std::string>());
  } else if (j.contains("object")) {
    if (!j["object"].is_string() || (j.contains("component") && !j["component"].is_string())) {
      ctx.Error("\"object\" wants a path and \"component\" a type name");
      return false;
    }
    std::string component = j.value("component", std::string());
    // A field that wants a component need not name it: for a field of type Crowd, {"object":
    // "Level/A"} asks for the Crowd on that object. For other wanted types the name stays empty,
    // which asks for the object itself.
    if (component.empty() && want && want->category == TypeInfo::Category::Component) component = want->name;
    out = ctx.object(j["object"].get<std::string>(), component);
  } else {
    ctx.Error(fmt::format("a reference needs \"object\" or \"asset\", got {}", j.dump()));
    return false;
  }
  if (!out.ok) return false;  // the resolver said why
  if (wantSceneObject) {
    if (out.type && out.type->category != TypeInfo::Category::SceneObject) {
      ctx.Error("this field wants a scene object, not a component or asset");
      return false;
    }
    return true;
  }
  // Compares registered types, not the object, so a mismatch is found even while checking, when
  // the resolver returns a type without a live object.
  if (want && out.type && !out.type->IsA(want)) {
    ctx.Error(fmt::format("this field wants a {}, but the reference is a {}", want->name, out.type->name));
    return false;
  }
  // Reached with neither type known, so there is nothing to compare. If only the wanted type is
  // unregistered, the reference passes here and the caller's dynamic_cast settles the target.
  if (!want && !out.type) {
    ctx.Error(fmt::format("this field wants a {}, which is not a registered type", wantName));
    return false;
  }
  return true;
}

bool DecodeTemplateRef(const json& j, Template*& out, DecodeContext& ctx) {
  out = nullptr;
  if (j.is_null()) return true;
  if (!j.is_object() || !j.contains("template") || !j["template"].is_string()) {
    ctx.Error(fmt::format("expected a template reference {{\"template\": \"name\"}}, got {}", j.dump()));
    return false;
  }
  // Success is reported apart from the pointer, because while checking a template can be found
  // without there being one to return.
  bool ok = false;
  out = ctx.templ(j["template"].get<std::string>(), ok);
  return ok;
}

json EncodeObjectRef(const Object* o) {
  if (!o) return nullptr;
  // The double braces make a JSON object with one key, not an array. Assets and templates are
  // tested before the general case, which writes just the name under "object", without a component
  // type.
  if (dynamic_cast<const DataAsset*>(o)) return {{"asset", o->name()}};
  if (dynamic_cast<const Template*>(o)) return {{"template", o->name()}};
  return {{"object", o->name()}};
}

// Reads into an existing value: fields absent from the JSON keep what dst already holds, and
// fields read before a failure stay written.
bool DecodeStruct(const json& j, void* dst, const TypeInfo* info, std::string_view typeName, DecodeContext& ctx) {
  if (!info) {
    ctx.Error(fmt::format("the value type {} is not registered", typeName));
    return false;
  }
  if (!j.is_object()) {
    ctx.Error(fmt::format("expected an object of {} fields, got {}", info->name, j.dump()));
    return false;
  }
  bool ok = true;
  for (auto& [key, value] : j.items()) {
    // The guard lives for one pass of the loop, so an error in key "speed" under "/spawn" is
    // reported at "/spawn/speed" and the next key starts from "/spawn" again.
    auto scope = ctx.Push(key);
    const FieldInfo* f = info->FindField(key);
    if (!f) {
      ctx.Error(fmt::format("{} has no field \"{}\"{}", info->name, key, DidYouMean(key, info->FieldNames())));
      ok = false;
      continue;
    }
    // The read runs even when ok is already false, so one pass reports the problems of all the
    // keys.
    ok &= f->read(dst, value, ctx);
  }
  return ok;
}

json EncodeStruct(const void* src, const TypeInfo* info, const TypeRegistry& r) {
  json o = json::object();
  if (!info) return o;
  // Own fields suffice because Struct registers its types without a base.
  for (auto& f : info->fields) o[f.name] = f.write(src, r);
  return o;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// The engine's own types

void RegisterCoreTypes(TypeRegistry& r) {
  // SceneObject is registered for operations only; its fields are the node's own keys in files.
  {
    TypeInfo& t = r.NewType("SceneObject", TypeInfo::Category::SceneObject, typeid(SceneObject), typeid(void));
    // NewType leaves cast empty, and TypeOf skips types without one, so it is set by hand here.
    t.cast = [](Object* o) -> void* { return dynamic_cast<SceneObject*>(o); };
    TypeBuilder<SceneObject>(r, t).Method("SetActive", &SceneObject::SetActive);
  }
  // The void base ends the chain, and FindField climbs to it, so component types linked to this
  // one accept "enabled". It is written through SetEnabled, as code would do it.
  r.Component<Component, void>("Component").Property("enabled", &Component::enabled, &Component::SetEnabled).Abstract();
  r.Asset<DataAsset, void>("DataAsset").Abstract();
}

}  // namespace engine
