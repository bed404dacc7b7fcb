/*
 * Gives recording and replay their checks and their starting values. One running hash serves both
 * the content fingerprint, which ReplayProblem compares before a replay is accepted, and
 * StateHash, which walks both scenes and then the store. Order is part of every hash, so equal
 * data visited in another order gives another result. KeepStore and RestoreStore carry settings
 * through a recording, and StoreOf builds a replay's store from them.
 */
#include "app/Replay.h"

#include <cstdio>
#include <cstring>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "game/combat/Crowd.h"

namespace {

// FNV-1a, 64 bits: stable across builds and machines, so hashes printed by two runs compare.
struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  // Hashes the raw bytes, so pass only plain values without padding or pointers; 0.0 and -0.0
  // count as different.
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  // The length goes first to mark where a text ends: "ab", "c" and "a", "bc" would otherwise hash
  // alike.
  void Text(std::string_view s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
};

// Goes depth first, parent before children, and includes inactive objects. Of the components only
// a Crowd adds anything.
void HashObject(Fnv& f, const engine::SceneObject& o) {
  f.Text(o.name());
  f.Value(o.activeInHierarchy());
  const engine::Transform& t = o.transform();
  const engine::Vector3 p = t.position(), s = t.lossyScale();
  const engine::Quaternion r = t.rotation();
  for (float v : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) f.Value(v);
  for (const auto& c : o.components())
    if (const auto* crowd = dynamic_cast<const Crowd*>(c.get())) f.Value(crowd->spawnedAgents.size());
  for (const auto& child : o.children()) HashObject(f, *child);
}

}  // namespace

std::string ContentFingerprint(const std::filesystem::path& dir) {
  auto files = engine::Content::ReadFolder(dir);
  if (!files) return {};
  Fnv f;
  for (const engine::ContentFile& file : files.value()) {
    f.Text(file.path);
    f.Text(file.text);
  }
  // Sixteen digits, padded with zeros, and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(f.h));
  return hex;
}

void KeepStore(const engine::SettingsStore& store, engine::InputRecording& recording) {
  // Emptied first, so a recording used again keeps no old keys.
  recording.store.clear();
  store.ForEach([&](std::string_view key, const engine::SettingsStore::StoredValue& value) {
    recording.store.emplace_back(std::string(key), value);
  });
}

// Overwrites the recorded keys and leaves any others in the store as they are.
void RestoreStore(const engine::InputRecording& recording, engine::SettingsStore& store) {
  for (const auto& [key, value] : recording.store) {
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    else if (const float* x = std::get_if<float>(&value)) store.SetFloat(key, *x);
    else store.SetString(key, std::get<std::string>(value));
  }
}

std::unique_ptr<engine::SettingsStore> StoreOf(const engine::InputRecording& recording) {
  auto store = engine::SettingsStore::InMemory();
  RestoreStore(recording, *store);
  return store;
}

std::string ReplayProblem(const engine::InputRecording& recording, const std::filesystem::path& dir) {
  const std::string now = ContentFingerprint(dir);
  if (recording.contentFingerprint == now) return {};
  return "it was recorded with other content (content " + recording.contentFingerprint + ", this content " + now +
         "): played on this content it would not take the same course, so it is not played";
}

std::uint64_t StateHash(engine::Engine& engine) {
  Fnv f;
  f.Value(engine.time().frameCount);
  for (engine::Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (const auto& root : scene->roots()) HashObject(f, *root);
  engine.Get<engine::SettingsStore>().ForEach([&](std::string_view key, const engine::SettingsStore::StoredValue& v) {
    f.Text(key);
    // The type's index keeps an int 0 and a float 0 apart, whose bytes are the same.
    f.Value(v.index());
    if (const std::string* s = std::get_if<std::string>(&v)) f.Text(*s);
    else if (const int* i = std::get_if<int>(&v)) f.Value(*i);
    else f.Value(std::get<float>(v));
  });
  return f.h;
}
