#pragma once
// What --record, --replay and --state-hash need beside the input recording itself
// (engine/input/InputRecording.h): the content's fingerprint, the settings store carried into a
// recording and out of it, and a hash of the simulation's state.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/input/InputRecording.h"

namespace engine {
class Engine;
class SettingsStore;
}  // namespace engine

// A hash of every content file's path and text under `dir` (hex), or empty when it cannot be read.
std::string ContentFingerprint(const std::filesystem::path& dir);

// Copies every stored value into the recording.
void KeepStore(const engine::SettingsStore& store, engine::InputRecording& recording);
// Writes every value the recording kept into `store`.
void RestoreStore(const engine::InputRecording& recording, engine::SettingsStore& store);
// An in-memory store holding what the recording started from: a replay never touches a save.
std::unique_ptr<engine::SettingsStore> StoreOf(const engine::InputRecording& recording);

// Why this recording cannot be replayed on the content in `dir` (empty: it can).
std::string ReplayProblem(const engine::InputRecording& recording, const std::filesystem::path& dir);

// A hash of the simulation's state: every object's place, rotation, scale and activity, each
// crowd's member count, and every stored value (the wallet and the level ID among them).
std::uint64_t StateHash(engine::Engine& engine);
