// Content registration of the animation types. Tracks and parameters have their own JSON forms
// (read here, with errors at the exact key); the rest are plain registered fields.
//
// Sections: track reading · parameter reading · registration.
#include "engine/anim/AnimTypes.h"

#include <fmt/format.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/TypeRegistry.h"

namespace engine {
namespace {

// Reports each key of the object that is not in `allowed`, at that key's own place. The loop goes
// on after a hit, so one load lists them all; callers fold the false result into their own and
// keep reading.
bool UnknownKeys(const json& j, std::initializer_list<const char*> allowed, std::string_view what, DecodeContext& ctx) {
  std::vector<std::string> names(allowed.begin(), allowed.end());
  bool ok = true;
  for (auto& [key, _] : j.items()) {
    if (std::find(names.begin(), names.end(), key) != names.end()) continue;
    auto scope = ctx.Push(key);
    ctx.Error(fmt::format("{} has no \"{}\"{}", what, key, DidYouMean(key, names)));
    ok = false;
  }
  return ok;
}

// Casts to the enum only after DecodeEnum has succeeded, so `out` keeps the caller's default on
// failure. The names come from the registry, so RegisterAnimTypes must have registered
// Interpolation in it.
bool ReadInterpolation(const json& j, Interpolation& out, DecodeContext& ctx) {
  int v = 0;
  if (!detail::DecodeEnum(j, v, ctx.types.FindEnum(typeid(Interpolation)), "Interpolation", ctx)) return false;
  out = static_cast<Interpolation>(v);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Tracks

// One number per channel: a bare number for one channel, else a list of exactly `channels`.
bool ReadChannels(const json& j, int channels, float* out, DecodeContext& ctx) {
  if (channels == 1 && j.is_number()) return detail::DecodeScalar(j, out[0], ctx);
  if (!j.is_array() || j.size() != static_cast<size_t>(channels)) {
    ctx.Error(channels == 1 ? fmt::format("expected a number, got {}", j.dump())
                            : fmt::format("expected a list of {} numbers, got {}", channels, j.dump()));
    return false;
  }
  bool ok = true;
  for (int c = 0; c < channels; ++c) {
    auto scope = ctx.Push(static_cast<size_t>(c));
    // `&=` does not short-circuit, so after one bad number the rest are still decoded and their
    // errors reported at their own index.
    ok &= detail::DecodeScalar(j[static_cast<size_t>(c)], out[c], ctx);
  }
  return ok;
}

// Builds the track in a local and moves it into `dst` only when everything decoded, so a failed
// track leaves `dst` as it was. Errors that later steps do not depend on only clear `ok` and
// reading goes on; a missing or unknown property returns at once, because the property fixes how
// many numbers each value needs.
bool DecodeTrack(const json& j, void* dst, DecodeContext& ctx) {
  if (!j.is_object()) {
    ctx.Error(fmt::format("a track is an object {{\"path\", \"property\", \"keys\"}}, got {}", j.dump()));
    return false;
  }
  bool ok = UnknownKeys(j, {"path", "property", "interpolation", "keys"}, "a track", ctx);
  AnimationTrack track;
  if (j.contains("path")) {
    auto scope = ctx.Push("path");
    ok &= detail::DecodeScalar(j["path"], track.path, ctx);
  }
  {
    auto scope = ctx.Push("property");
    std::string name;
    if (!j.contains("property")) {
      ctx.Error("a track needs the \"property\" it animates");
      return false;
    }
    if (!detail::DecodeScalar(j["property"], name, ctx)) return false;
    const AnimatedProperties* properties = ctx.types.FindTable<AnimatedProperties>();
    track.property = properties ? properties->Find(name) : nullptr;
    if (!track.property) {
      const std::vector<std::string> names = properties ? properties->Names() : std::vector<std::string>{};
      ctx.Error(fmt::format("no animated property named \"{}\"{}", name, DidYouMean(name, names)));
      return false;
    }
  }
  // A key's own "interpolation" wins, then the track's, then Smooth. With "Linear" on the track
  // and "Constant" on one key, only that key is Constant.
  Interpolation mode = Interpolation::Smooth;
  if (j.contains("interpolation")) {
    auto scope = ctx.Push("interpolation");
    ok &= ReadInterpolation(j["interpolation"], mode, ctx);
  }
  // This scope stays open to the end of the function, so errors in the loop below are placed under
  // "keys", then the key's index, then the field.
  auto keysScope = ctx.Push("keys");
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    ctx.Error("a track needs a non-empty list of keys [{\"t\": seconds, \"v\": value}, ...]");
    return false;
  }
  // One curve per channel, all given the same key times: localPosition has 3 channels, so a key
  // with "v": [1, 2, 3] adds one Keyframe to each of three curves.
  const int channels = track.property->channels;
  track.channels.resize(static_cast<size_t>(channels));
  std::vector<bool> automatic;
  const json& keys = j["keys"];
  for (size_t k = 0; k < keys.size(); ++k) {
    auto keyScope = ctx.Push(k);
    const json& key = keys[k];
    if (!key.is_object()) {
      ctx.Error(fmt::format("a key is an object {{\"t\": seconds, \"v\": value}}, got {}", key.dump()));
      ok = false;
      continue;
    }
    ok &= UnknownKeys(key, {"t", "v", "in", "out", "interpolation"}, "a key", ctx);
    float t = 0;
    // ReadChannels writes `channels` floats into each buffer, so a property may declare at most
    // kMaxAnimatedChannels. Slopes that are not given stay 0 here and are left to AutoSlopes.
    float v[kMaxAnimatedChannels] = {}, in[kMaxAnimatedChannels] = {}, out[kMaxAnimatedChannels] = {};
    Interpolation keyMode = mode;
    bool keyOk = true;
    {
      auto s = ctx.Push("t");
      if (!key.contains("t")) {
        ctx.Error("a key needs its time \"t\" in seconds");
        keyOk = false;
      } else if (!detail::DecodeScalar(key["t"], t, ctx)) {
        keyOk = false;
      } else if (t < 0) {
        ctx.Error("a key's time cannot be negative");
        keyOk = false;
      } else if (const auto& prior = track.channels[0].keys(); !prior.empty() && t <= prior.back().time) {
        // The comparison is with the last accepted key, not simply the one before in the list:
        // after times 0, 2 and a rejected 1, a key at 1.5 is checked against 2 and rejected too.
        // Equal times fail as well.
        ctx.Error(fmt::format("keys must be in increasing time order; the key before is at {}", prior.back().time));
        keyOk = false;
      }
    }
    {
      auto s = ctx.Push("v");
      if (!key.contains("v")) {
        ctx.Error("a key needs its value \"v\"");
        keyOk = false;
      } else {
        keyOk &= ReadChannels(key["v"], channels, v, ctx);
      }
    }
    const bool hasIn = key.contains("in"), hasOut = key.contains("out");
    if (hasIn) {
      auto s = ctx.Push("in");
      keyOk &= ReadChannels(key["in"], channels, in, ctx);
    }
    if (hasOut) {
      auto s = ctx.Push("out");
      keyOk &= ReadChannels(key["out"], channels, out, ctx);
    }
    if (hasIn != hasOut) {  // one slope given: the same on both sides
      // With only "in": 2, the out slope becomes 2 as well, and the key does not count as
      // automatic below.
      for (int c = 0; c < channels; ++c) (hasIn ? out[c] : in[c]) = hasIn ? in[c] : out[c];
    }
    if (key.contains("interpolation")) {
      auto s = ctx.Push("interpolation");
      keyOk &= ReadInterpolation(key["interpolation"], keyMode, ctx);
    }
    // A bad key is dropped whole, which keeps the same number of keys in every channel; the loop
    // goes on so that faults in later keys are reported too.
    if (!keyOk) {
      ok = false;
      continue;
    }
    for (int c = 0; c < channels; ++c)
      track.channels[static_cast<size_t>(c)].keys().push_back(Keyframe{t, v[c], in[c], out[c], keyMode});
    // Kept in step with the keys just pushed, one flag for each. Every channel's AutoSlopes call
    // gets the same flags, and a key with either slope written is not flagged.
    automatic.push_back(!hasIn && !hasOut);
  }
  if (!ok) return false;
  for (KeyframeCurve& curve : track.channels) curve.AutoSlopes(automatic);
  *static_cast<AnimationTrack*>(dst) = std::move(track);
  return true;
}

// `field` selects the value, the in slope or the out slope, so one function writes all three. The
// shape mirrors ReadChannels, a bare number for one channel and a list otherwise, so that the
// output can be decoded again.
json EncodeChannels(const AnimationTrack& t, size_t key, float Keyframe::*field) {
  if (t.channels.size() == 1) return t.channels[0].keys()[key].*field;
  json a = json::array();
  for (const KeyframeCurve& c : t.channels) a.push_back(c.keys()[key].*field);
  return a;
}

// Time and interpolation are taken from channel 0 alone, because DecodeTrack and
// AnimationClip::AddTrack give all channels of a key the same ones. Both slopes are written for
// each key, even computed ones, so reading the result back marks no key as automatic and keeps the
// slopes as written.
json EncodeTrack(const void* src, const TypeRegistry& r) {
  const auto& t = *static_cast<const AnimationTrack*>(src);
  json keys = json::array();
  const size_t n = t.channels.empty() ? 0 : t.channels[0].keys().size();
  for (size_t k = 0; k < n; ++k) {
    const Keyframe& first = t.channels[0].keys()[k];
    keys.push_back({{"t", first.time},
                    {"v", EncodeChannels(t, k, &Keyframe::value)},
                    {"in", EncodeChannels(t, k, &Keyframe::inSlope)},
                    {"out", EncodeChannels(t, k, &Keyframe::outSlope)},
                    {"interpolation", detail::EncodeEnum(static_cast<int>(first.interpolation),
                                                         r.FindEnum(typeid(Interpolation)))}});
  }
  return {{"path", t.path}, {"property", t.property ? t.property->name : ""}, {"keys", keys}};
}

// ---------------------------------------------------------------------------------------------
// Parameters: {"name": "Running", "type": "Bool", "default": false}

bool DecodeParameter(const json& j, void* dst, DecodeContext& ctx) {
  if (!j.is_object()) {
    ctx.Error(fmt::format("a parameter is an object {{\"name\", \"type\", \"default\"}}, got {}", j.dump()));
    return false;
  }
  bool ok = UnknownKeys(j, {"name", "type", "default"}, "a parameter", ctx);
  AnimatorParameter p;
  {
    auto s = ctx.Push("name");
    if (!j.contains("name")) {
      ctx.Error("a parameter needs a name");
      ok = false;
    } else {
      ok &= detail::DecodeScalar(j["name"], p.name, ctx);
    }
  }
  {
    auto s = ctx.Push("type");
    int v = 0;
    if (!j.contains("type")) {
      ctx.Error("a parameter needs a type: \"Bool\", \"Trigger\" or \"Float\"");
      ok = false;
    } else if (detail::DecodeEnum(j["type"], v, ctx.types.FindEnum(typeid(AnimatorParameterType)),
                                  "AnimatorParameterType", ctx)) {
      p.type = static_cast<AnimatorParameterType>(v);
    } else {
      ok = false;
    }
  }
  // The default is read last because the type decides its form, whatever order the keys have in
  // the JSON. After an earlier error it is skipped, since `p.type` may not be the one the content
  // meant.
  if (ok && j.contains("default")) {
    auto s = ctx.Push("default");
    if (p.type == AnimatorParameterType::Float) {
      ok &= detail::DecodeScalar(j["default"], p.defaultValue, ctx);
    } else {
      // Bool and Trigger defaults share the float field with Float: true is stored as 1, false as
      // 0.
      bool b = false;
      ok &= detail::DecodeScalar(j["default"], b, ctx);
      p.defaultValue = b ? 1.f : 0.f;
    }
  }
  if (ok) *static_cast<AnimatorParameter*>(dst) = std::move(p);
  return ok;
}

json EncodeParameter(const void* src, const TypeRegistry& r) {
  const auto& p = *static_cast<const AnimatorParameter*>(src);
  // The reverse of the mapping in DecodeParameter: a non-zero value of a Bool or Trigger is
  // written as true, so the JSON keeps the form that its type requires.
  json value = p.type == AnimatorParameterType::Float ? json(p.defaultValue) : json(p.defaultValue != 0.f);
  return {{"name", p.name},
          {"type", detail::EncodeEnum(static_cast<int>(p.type), r.FindEnum(typeid(AnimatorParameterType)))},
          {"default", value}};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterAnimTypes(TypeRegistry& r) {
  AnimatedProperties::Of(r);  // the built-in properties, for clips in content
  r.Enum<Interpolation>("Interpolation", {{"Constant", Interpolation::Constant},
                                          {"Linear", Interpolation::Linear},
                                          {"Smooth", Interpolation::Smooth}});
  r.Enum<AnimatorParameterType>("AnimatorParameterType", {{"Bool", AnimatorParameterType::Bool},
                                                          {"Trigger", AnimatorParameterType::Trigger},
                                                          {"Float", AnimatorParameterType::Float}});
  r.Enum<ConditionMode>("ConditionMode", {{"True", ConditionMode::True},
                                          {"False", ConditionMode::False},
                                          {"Greater", ConditionMode::Greater},
                                          {"Less", ConditionMode::Less}});
  r.CustomValue(typeid(AnimationTrack), "AnimationTrack", DecodeTrack, EncodeTrack);
  r.CustomValue(typeid(AnimatorParameter), "AnimatorParameter", DecodeParameter, EncodeParameter);

  r.Asset<AnimationClip>("AnimationClip")
      .Field("length", &AnimationClip::length)
      .Field("loop", &AnimationClip::loop)
      .Field("tracks", &AnimationClip::tracks)
      .Validate([](AnimationClip& clip, DecodeContext& ctx) {
        // Zero passes, because AnimationClip::Length then takes the end of the track that ends
        // last. The push places the error at "length", though the check is given the whole clip.
        auto s = ctx.Push("length");
        if (clip.length < 0) ctx.Error("a clip's length cannot be negative");
      });

  r.Struct<AnimatorCondition>("AnimatorCondition")
      .Field("parameter", &AnimatorCondition::parameter)
      .Field("mode", &AnimatorCondition::mode)
      .Field("threshold", &AnimatorCondition::threshold);
  r.Struct<AnimatorState>("AnimatorState").Field("name", &AnimatorState::name).Field("clip", &AnimatorState::clip);
  r.Struct<AnimatorTransition>("AnimatorTransition")
      .Field("from", &AnimatorTransition::from)
      .Field("to", &AnimatorTransition::to)
      .Field("conditions", &AnimatorTransition::conditions)
      .Field("duration", &AnimatorTransition::duration)
      .Field("hasExitTime", &AnimatorTransition::hasExitTime)
      .Field("exitTime", &AnimatorTransition::exitTime)
      .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
  r.Asset<AnimatorController>("AnimatorController")
      .Field("parameters", &AnimatorController::parameters)
      .Field("states", &AnimatorController::states)
      .Field("transitions", &AnimatorController::transitions)
      .Validate([](AnimatorController& c, DecodeContext& ctx) {
        // Resolve gives each problem a place relative to the controller; putting the controller's
        // own pointer in front turns it into a full position within the file.
        const std::string at = ctx.pointer;
        for (const AnimatorController::Problem& p : c.Resolve()) ctx.errors.Add(ctx.file, at + p.place, p.message);
      });

  // Play and Stop each have one version without arguments and one taking a string. The casts pick
  // the overload, since a bare &ClipPlayer::Play would be ambiguous.
  r.Component<ClipPlayer>("ClipPlayer")
      .Field("clips", &ClipPlayer::clips)
      .Field("defaultClip", &ClipPlayer::defaultClip)
      .Field("playOnEnable", &ClipPlayer::playOnEnable)
      .Field("unscaledTime", &ClipPlayer::unscaledTime)
      .Method("Play", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::Play))
      .Method("Play", static_cast<bool (ClipPlayer::*)(const std::string&)>(&ClipPlayer::Play))
      .Method("Stop", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::Stop))
      .Method("Stop", static_cast<void (ClipPlayer::*)(const std::string&)>(&ClipPlayer::Stop));
  r.Component<Animator>("Animator")
      .Field("controller", &Animator::controller)
      .Field("unscaledTime", &Animator::unscaledTime)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Rebind", &Animator::Rebind);
}

}  // namespace engine
