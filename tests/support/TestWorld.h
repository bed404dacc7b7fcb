#pragma once
// A test world: an engine with an empty scene, a scripted pointer, fixed-step frames, and a
// recorder that components and handlers write into so tests can assert on the order of calls.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

namespace testing_support {

class Recorder {
 public:
  void Add(std::string entry) { entries_.push_back(std::move(entry)); }
  const std::vector<std::string>& entries() const { return entries_; }
  // Entries that start with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  size_t Count(const std::string& exact) const {
    size_t n = 0;
    for (auto& e : entries_) n += e == exact;
    return n;
  }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::string> entries_;
};

// The standard engine (every system in its place), headless, with an in-memory store.
class TestWorld {
 public:
  explicit TestWorld(float dt = 1.f / 60.f, engine::EngineDef def = {}) : dt_(dt) {
    auto input = std::make_unique<engine::ScriptedInput>();
    pointer_ = input.get();
    def.input = std::move(input);
    engine_ = engine::CreateEngine(std::move(def));
    engine_->SetBuildList({{"Test", nullptr}, {"Other", nullptr}});
    engine_->LoadScene(0);
  }

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->activeScene(); }
  engine::ScriptedInput& pointer() { return *pointer_; }
  engine::SceneObject* Create(const std::string& name, engine::SceneObject* parent = nullptr) {
    return engine_->CreateObject(name, parent);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Tick(dt_);
  }
  // Steps until at least `seconds` of scaled game time have passed.
  void StepSeconds(double seconds) {
    const double end = engine_->time().time + seconds - 1e-9;
    while (engine_->time().time < end) engine_->Tick(dt_);
  }
  float dt() const { return dt_; }
  void SetDt(float dt) { dt_ = dt; }

 private:
  std::unique_ptr<engine::Engine> engine_;
  engine::ScriptedInput* pointer_ = nullptr;
  float dt_;
};

}  // namespace testing_support
