/*
 * Decodes a JSON list of listeners into bound targets and methods, and calls them when the event
 * is raised. Decode resolves each target first, since its type supplies the overloads, then picks
 * one: by the shape of the written argument through Matches and Rank, or by the event's own kind
 * when none is written. InvokePersistent uses that stored choice without looking names up again.
 */
#include "engine/content/WiredEvent.h"

#include <fmt/format.h>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Whether a fixed argument written in a file has the natural shape of an argument kind.
bool Matches(ArgKind k, const json& j) {
  // Tests only the outer shape; the elements are left to the chosen method's decodeArg, which can
  // still fail.
  switch (k) {
    case ArgKind::Bool: return j.is_boolean();
    // A number written as 3.0 is a float in JSON and does not match here, though 3 matches Float
    // and Double below.
    case ArgKind::Int: return j.is_number_integer();
    case ArgKind::Float:
    case ArgKind::Double: return j.is_number();
    case ArgKind::String: return j.is_string();
    case ArgKind::Enum: return j.is_string() || j.is_number_integer();
    case ArgKind::Vector2: return j.is_array() && j.size() == 2;
    // Both kinds take three elements, so an array such as [0, 90, 0] matches either and Rank
    // cannot separate them.
    case ArgKind::Vector3:
    case ArgKind::Quaternion: return j.is_array() && j.size() == 3;
    // A string therefore matches String, Enum and Color alike; Rank puts String ahead.
    case ArgKind::Color: return (j.is_array() && (j.size() == 3 || j.size() == 4)) || j.is_string();
    case ArgKind::Object: return j.is_null() || (j.is_object() && (j.contains("asset") || j.contains("object")));
    case ArgKind::Template: return j.is_object() && j.contains("template");
    case ArgKind::None: return false;
  }
  return false;
}

// Preference among overloads that all match: the exact kind first.
int Rank(ArgKind k, const json& j) {
  // For 10, an Int overload ranks 0 and a Float one 1, so Int wins wherever it stands in the list.
  // The caller compares with a strict less-than, so on a tie the earlier overload stays.
  if (k == ArgKind::Int && j.is_number_integer()) return 0;
  if (k == ArgKind::String && j.is_string()) return 0;
  if ((k == ArgKind::Float || k == ArgKind::Double) && j.is_number_float()) return 0;
  return 1;
}

std::string Signatures(const std::vector<const MethodInfo*>& ms) {
  std::string out;
  for (auto* m : ms) out += fmt::format("{}{}({})", out.empty() ? "" : ", ", m->name, ArgKindName(m->arg));
  return out;
}

}  // namespace

// Errors do not stop the loop: a bad entry is reported and skipped, so one pass can report
// problems in several listeners.
bool WiredEventBase::Decode(const json& j, DecodeContext& ctx) {
  if (!j.is_array()) {
    ctx.Error(fmt::format("a wired event is a list of listeners, got {}", j.dump()));
    return false;
  }
  // Collected apart from persistent_, so a failed decode leaves the event's previous listeners in
  // place.
  std::vector<PersistentListener> listeners;
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    auto scope = ctx.Push(i);
    const json& l = j[i];
    if (!l.is_object() || !l.contains("target") || !l.contains("method") || !l["method"].is_string()) {
      ctx.Error("a listener needs \"target\" and \"method\"");
      ok = false;
      continue;
    }
    // An unknown key fails the whole decode, but this entry is still processed so that its other
    // errors show up too.
    for (auto& [key, v] : l.items()) {
      if (key != "target" && key != "method" && key != "arg") {
        auto s = ctx.Push(key);
        ctx.Error(fmt::format("unknown listener key \"{}\"{}", key, DidYouMean(key, {"target", "method", "arg"})));
        ok = false;
      }
    }
    ResolvedRef target;
    {
      // Held in a block of its own, so this scope has ended before "method" is pushed.
      auto s = ctx.Push("target");
      if (!detail::DecodeObjectRef(l["target"], nullptr, "object", false, target, ctx)) {
        ok = false;
        continue;
      }
      if (!target.type) {
        ctx.Error("the target is empty");
        ok = false;
        continue;
      }
    }
    const std::string name = l["method"].get<std::string>();
    auto s = ctx.Push("method");
    std::vector<const MethodInfo*> overloads = target.type->FindMethods(name);
    if (overloads.empty()) {
      ctx.Error(fmt::format("{} has no operation \"{}\"{}", target.type->name, name,
                            DidYouMean(name, target.type->MethodNames())));
      ok = false;
      continue;
    }
    PersistentListener pl;
    pl.target.Reset(target.object);
    pl.methodName = name;
    // Presence of the key decides, not its value: "arg": null is a written argument, and only an
    // Object overload matches it.
    if (l.contains("arg")) {
      const json& arg = l["arg"];
      const MethodInfo* best = nullptr;
      for (auto* m : overloads)
        if (m->arg != ArgKind::None && Matches(m->arg, arg) && (!best || Rank(m->arg, arg) < Rank(best->arg, arg)))
          best = m;
      if (!best) {
        ctx.Error(fmt::format("no overload of {} takes {} (there is {})", name, arg.dump(), Signatures(overloads)));
        ok = false;
        continue;
      }
      pl.method = best;
      pl.hasFixed = true;
      auto a = ctx.Push("arg");
      if (!best->decodeArg(arg, pl.fixed, ctx)) {
        ok = false;
        continue;
      }
    } else {
      // Without a written argument the order of preference is an overload of the event's own kind,
      // then any numeric one if the event is numeric, then one taking nothing. An int event with
      // Set() and Set(float) picks Set(float).
      const MethodInfo* pass = nullptr;
      const MethodInfo* none = nullptr;
      for (auto* m : overloads) {
        if (arg_ != ArgKind::None && m->arg == arg_ && !pass) pass = m;
        if (m->arg == ArgKind::None && !none) none = m;
      }
      if (!pass && arg_ != ArgKind::None)  // a numeric event feeds a numeric operation
        for (auto* m : overloads)
          if (!pass && (m->arg == ArgKind::Int || m->arg == ArgKind::Float || m->arg == ArgKind::Double) &&
              (arg_ == ArgKind::Int || arg_ == ArgKind::Float || arg_ == ArgKind::Double))
            pass = m;
      pl.method = pass ? pass : none;
      // Reached when the overloads all want an argument the event cannot supply.
      if (!pl.method) {
        ctx.Error(fmt::format("{} needs an argument (\"arg\"): the event passes {} (there is {})", name,
                              ArgKindName(arg_), Signatures(overloads)));
        ok = false;
        continue;
      }
    }
    listeners.push_back(std::move(pl));
  }
  // One failed entry discards the entire new list, including the listeners that decoded well.
  if (ok) persistent_ = std::move(listeners);
  return ok;
}

json WiredEventBase::Encode() const {
  json out = json::array();
  for (auto& l : persistent_) {
    json e = {{"target", detail::EncodeObjectRef(l.target.get())}, {"method", l.methodName}};
    out.push_back(std::move(e));
  }
  return out;
}

void WiredEventBase::InvokePersistent(const Value& arg) const {
  if (persistent_.empty()) return;
  // Index loop: a listener may add listeners to this event.
  for (size_t i = 0; i < persistent_.size(); ++i) {
    const PersistentListener& l = persistent_[i];
    Object* target = l.target.get();
    // The target is looked up at each raise, so an object that is gone is passed over while its
    // entry stays in the list.
    if (!target || !l.method) continue;
    try {
      // A fixed argument replaces the event's own for this listener alone; the others still
      // receive arg.
      l.method->invoke(*target, l.hasFixed ? l.fixed : arg);
    } catch (const std::exception& e) {  // aborts this listener only, as a throwing hook does
      Log::ErrorF("{} (in {} on \"{}\")", e.what(), l.methodName, target->name());
    }
  }
}

}  // namespace engine
