/*
 * Defines a small asset, a component and a subtype, and registers them under string names so that
 * content can refer to their fields and methods by text. Probe covers many field kinds: plain
 * values, an array of structs, references to objects, components and assets, a template pointer
 * and wired events. Its callable methods pass through Record, which appends a line to a list owned
 * by the test, so a test can check which calls arrived and in what order.
 */
#pragma once
// Small component and asset types that the content tests' files use.
#include <string>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/content/WiredEvent.h"

namespace content_test {

enum class Mode { Slow, Fast };

struct Bank {
  int count = 0;
  engine::Color tint = engine::Color::White();
};

struct Stats : engine::DataAsset {
  float speed = 1;
  Mode mode = Mode::Slow;
  engine::Ref<Stats> next;
  engine::Template* spawn = nullptr;
  std::vector<int> steps;
};

struct Probe : engine::Component {
  int hits = 0;
  float weight = 0.5f;
  bool armed = false;
  std::string label = "none";
  engine::Vector3 offset{0, 0, 0};
  engine::Quaternion turn{1, 0, 0, 0};
  std::array<Bank, 2> banks{};
  engine::Ref<engine::SceneObject> muzzle;
  engine::Ref<Probe> partner;
  engine::Ref<Stats> stats;
  engine::Template* spawn = nullptr;
  engine::WiredEvent<> onHit;
  engine::WiredEvent<int> onCount;
  std::vector<std::string>* calls = nullptr;  // set by tests

  void Hit() { ++hits; Record("Hit"); }
  // Records the argument and not the total: with hits at 2, Add(3) leaves 5 and records "Add 3".
  void Add(int n) { hits += n; Record("Add " + std::to_string(n)); }
  void Say(const std::string& s) { Record("Say " + s); }
  // A null asset is valid input here and is recorded as "Use null".
  void Use(Stats* s) { Record(std::string("Use ") + (s ? s->name() : "null")); }
  void SetWeight(float w) { weight = w; Record("SetWeight"); }
  // Without a list the line is dropped, but the calling method has already changed its field.
  void Record(const std::string& s) {
    if (calls) calls->push_back(name() + "/" + gameObject().name() + ": " + s);
  }
};

struct SubProbe : Probe {};

inline void Register(engine::TypeRegistry& r) {
  r.Enum<Mode>("Mode", {{"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
  r.Struct<Bank>("Bank").Field("count", &Bank::count).Field("tint", &Bank::tint);
  r.Asset<Stats>("Stats")
      .Field("speed", &Stats::speed)
      .Field("mode", &Stats::mode)
      .Field("next", &Stats::next)
      .Field("spawn", &Stats::spawn)
      .Field("steps", &Stats::steps);
  // calls and Record are left unregistered: the list is a raw pointer that tests set directly in
  // code.
  r.Component<Probe>("Probe")
      .Field("hits", &Probe::hits)
      .Field("weight", &Probe::weight)
      .Field("armed", &Probe::armed)
      .Field("label", &Probe::label)
      .Field("offset", &Probe::offset)
      .Field("turn", &Probe::turn)
      .Field("banks", &Probe::banks)
      .Field("muzzle", &Probe::muzzle)
      .Field("partner", &Probe::partner)
      .Field("stats", &Probe::stats)
      .Field("spawn", &Probe::spawn)
      .Field("onHit", &Probe::onHit)
      .Field("onCount", &Probe::onCount)
      .Method("Hit", &Probe::Hit)
      .Method("Add", &Probe::Add)
      .Method("Say", &Probe::Say)
      .Method("Use", &Probe::Use)
      .Method("SetWeight", &Probe::SetWeight);
  // The second type argument names the base; SubProbe registers no fields of its own.
  r.Component<SubProbe, Probe>("SubProbe");
}

}  // namespace content_test
