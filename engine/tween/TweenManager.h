#pragma once
// The tweening library: tweens of float, Vector2, Vector3 and Color values between a getter and a
// setter (or on a transform's local scale and position), punches, and sequences of a start delay
// and callbacks. The TweenManager is an engine system; the frame advances every tween in its tween
// phase, after the deferred routines.
//
//   engine::TweenManager& tweens = engine().Get<engine::TweenManager>();
//   tweens.To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.f, 0.2f);
//   tweens.KillTarget(*group);                                    // every fade of that group
//   punch_ = tweens.PunchScale(label->transform(), {0.4f, 0.4f, 0.4f}, 0.2f, /*vibrato=*/1, 0.1f);
//   tweens.ScaleTo(piece->transform(), 0.f, 1.f).SetDelay(1).OnComplete([piece] { ... });
//   tweens.DelayedCall(0.25f, [self = engine::Ref<Crowd>(this)] { if (self) self->Refresh(); });
//
// Sections: value types and callbacks · Tween (the handle) · TweenManager · template definitions
//
// Rules:
// - Handles are small values, safe after their tween ended, was killed or its slot was reused:
//   every call on such a handle does nothing and its queries answer false.
// - A tween starts counting in the frame after the one it was started in (like a routine's wait):
//   a 0.2 s tween started at game time T ends at the first update at or after T + 0.2. Its start
//   value is read from the getter when it starts playing, after its start delay, unless From()
//   gave one. Started from a tween callback, it first moves in the next update.
// - Scaled tweens count time().deltaTime, so time scale 0 freezes them and their delays;
//   unscaled ones count unscaledDeltaTime. A tween of duration 0 ends at the next update.
// - A tween with a target stops silently (no callback) once the target object is deleted.
//   Transform tweens take the transform's scene object as target. Bind every tween whose getter
//   or setter reaches into an object, so that it cannot outlive it.
// - Loops replay the tween from its start value, start delay included (-1 loops for ever); at each
//   new loop the start value is written at once.
// - Kill() stops a tween where it is. Kill(true) and Complete() write the end value and run the
//   completion callback; no further loop runs.
// - Callbacks run on the main thread during the update and may start, kill or restart any tween,
//   their own included: Restart() from OnComplete keeps the tween going. OnUpdate runs after every
//   write of the value; OnStart each time the tween starts playing after its start delay.
// - No heap allocation per tween once warmed up: slots are recycled, and getters, setters and
//   callbacks live in inline buffers (InlineFunction: 48 bytes of captures; capture a pointer or a
//   Ref, not a string).
#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/ObjectCounts.h"

namespace engine {

class SceneObject;
class Transform;
class TweenManager;

// ---------------------------------------------------------------------------------------------
// Value types and callbacks

template <typename T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, Vector2> || std::same_as<T, Vector3> ||
                     std::same_as<T, Color>;

using TweenCallback = InlineFunction<void()>;

namespace detail {
// Tweened values travel as up to four floats.
using TweenGetter = InlineFunction<void(float*)>;
using TweenSetter = InlineFunction<void(const float*)>;

template <TweenValue T>
constexpr int kComponents = std::is_same_v<T, float> ? 1 : std::is_same_v<T, Vector2> ? 2 : std::is_same_v<T, Vector3> ? 3 : 4;

template <TweenValue T>
void Pack(const T& v, float* out) {
  if constexpr (std::is_same_v<T, float>) {
    out[0] = v;
  } else if constexpr (std::is_same_v<T, Color>) {
    out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a;
  } else {
    for (int i = 0; i < kComponents<T>; ++i) out[i] = v[i];
  }
}

template <TweenValue T>
T Unpack(const float* in) {
  if constexpr (std::is_same_v<T, float>) {
    return in[0];
  } else if constexpr (std::is_same_v<T, Color>) {
    return Color(in[0], in[1], in[2], in[3]);
  } else {
    T v;
    for (int i = 0; i < kComponents<T>; ++i) v[i] = in[i];
    return v;
  }
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Tween: a handle to a tween or a sequence. Setters return the handle for chaining.

class Tween {
 public:
  Tween() = default;

  // Waiting for its start delay or playing (and its target, if any, not deleted).
  bool IsActive() const;

  // Settings; each may be changed while the tween runs.
  Tween SetEase(Ease ease);
  // Back reads the overshoot; Elastic the amplitude and the period.
  Tween SetEase(Ease ease, float overshootOrAmplitude, float period = kDefaultElasticPeriod);
  // An authored curve maps progress to the share of the way; it must outlive the tween.
  Tween SetEase(const Curve& curve);
  Tween SetDelay(float seconds);
  // Number of plays (0 acts as 1); -1 for ever.
  Tween SetLoops(int count);
  // Reads the duration as a speed (units per second) when the tween starts playing.
  Tween SetSpeedBased(bool speedBased = true);
  Tween SetUnscaledTime(bool unscaled = true);
  // A fixed start value instead of the getter's.
  template <TweenValue T>
  Tween From(const T& value) {
    float packed[4];
    detail::Pack(value, packed);
    return SetFrom(packed, detail::kComponents<T>);
  }

  // Callbacks (one of each; a later call replaces an earlier one).
  Tween OnStart(TweenCallback callback);
  Tween OnUpdate(TweenCallback callback);
  Tween OnComplete(TweenCallback callback);
  // Sequences only: callbacks that run in order once the start delay has elapsed.
  Tween AppendCallback(TweenCallback callback);

  // Stops where it is, or (complete) jumps to the end and runs the completion callback.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  // From the beginning: start value written at once, then the start delay (unless excluded).
  void Restart(bool includeDelay = true);

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenManager;
  Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
      : manager_(manager), index_(index), generation_(generation) {}
  Tween SetFrom(const float* values, int components);

  TweenManager* manager_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TweenManager

class TweenManager : public EngineSystem {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The ease of tweens that set none (and of Ease::Unset).
  Ease defaultEase = kDefaultEase;

  // --- starting ---
  // From the getter's value (read when the tween starts playing) to `end` over `duration`.
  template <TweenValue T, typename Get, typename Set>
    requires std::is_invocable_r_v<T, Get&> && std::is_invocable_v<Set&, T>
  Tween To(Object* target, Get&& getter, Set&& setter, const T& end, float duration);
  // The same on a variable that lives as long as `target` (or for ever, with no target).
  template <TweenValue T>
  Tween To(Object* target, T& value, const T& end, float duration);
  // Out towards start + punch and back to exactly the start within `duration`: vibrato + 1
  // swings of falling size, every second one past the start, scaled by elasticity (0 to 1).
  // Punches ease linearly unless told otherwise.
  template <TweenValue T, typename Get, typename Set>
    requires std::is_invocable_r_v<T, Get&> && std::is_invocable_v<Set&, T>
  Tween Punch(Object* target, Get&& getter, Set&& setter, const T& punch, float duration, int vibrato = 10,
              float elasticity = 1);

  // On a transform's local placement; the target is the transform's scene object.
  Tween ScaleTo(Transform& transform, const Vector3& end, float duration);
  Tween ScaleTo(Transform& transform, float uniformEnd, float duration);
  Tween ScaleXTo(Transform& transform, float end, float duration);
  Tween ScaleYTo(Transform& transform, float end, float duration);
  Tween ScaleZTo(Transform& transform, float end, float duration);
  Tween LocalMoveTo(Transform& transform, const Vector3& end, float duration);
  Tween PunchScale(Transform& transform, const Vector3& punch, float duration, int vibrato = 10,
                   float elasticity = 1);

  // A sequence: a start delay (SetDelay) and appended callbacks. It plays at once.
  Tween Sequence();
  // A sequence of `delay` seconds and one callback, bound to no object.
  Tween DelayedCall(float delay, TweenCallback callback);

  // --- stopping; each returns how many tweens it stopped ---
  int KillTarget(const Object& target, bool complete = false);
  // Tweens bound to `root`, to any of its descendants, or to a component of theirs.
  int KillTree(const SceneObject& root);

  // --- state ---
  int activeCount() const { return live_; }
  int slotCount() const { return slotCount_; }
  // Makes room for `tweens` live tweens, so that starting that many allocates nothing.
  void Reserve(int tweens);

  // The frame's tween phase.
  void OnTweens() override;

 private:
  friend class Tween;
  enum class State : std::uint8_t { Free, Delayed, Playing, Completing, Dead, Node };
  enum class Kind : std::uint8_t { Value, Sequence };
  enum class Mode : std::uint8_t { Lerp, Punch };
  enum Flag : std::uint8_t {
    kFromSet = 1 << 0,       // From() gave the start value
    kFromCaptured = 1 << 1,  // the start value is known
    kSpeedBased = 1 << 2,
    kUnscaled = 1 << 3,
    kHasTarget = 1 << 4,
    kHasOnUpdate = 1 << 5,  // these two spare the update a look at the cold data
    kHasCurve = 1 << 6,
  };
  // Touched by every update: one cache line.
  struct alignas(64) Hot {
    float elapsed = 0, duration = 0, delayLeft = 0;
    float from[4]{}, to[4]{};
    float easeParam = 0;
    std::uint32_t startFrame = 0;  // low bits of the frame it was started or restarted in
    std::uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Value;
    Mode mode = Mode::Lerp;
    Ease ease = kDefaultEase;
    std::uint8_t flags = 0;
    std::uint8_t components = 1;
  };
  static_assert(sizeof(Hot) == 64, "the per-update data of a tween should fill one cache line");
  // Read at starts, loops, ends and by searches.
  struct Cold {
    float timing = 0;  // duration, or speed when speed-based
    float delay = 0;
    float easePeriod = kDefaultElasticPeriod;
    const Curve* curve = nullptr;
    std::int32_t loops = 1, loopsDone = 0;
    float punchVibrato = 0, punchElasticity = 0;
    std::int32_t firstNode = -1, lastNode = -1;  // a sequence's callbacks (slots in the Node state)
    std::int32_t nextNode = -1;                  // in a node: the next callback
    detail::TweenGetter getter;
    TweenCallback onStart, onUpdate, onComplete;  // a node keeps its callback in onComplete
    Ref<Object> target;
    const Object* targetRaw = nullptr;
    const SceneObject* targetObject = nullptr;  // the scene object the target is or sits on
  };
  static constexpr int kBlockBits = 8, kBlockSize = 1 << kBlockBits;
  // Slots live in blocks that never move, so a running callback's storage stays put while
  // callbacks start more tweens.
  struct Block {
    Hot hot[kBlockSize];
    alignas(64) detail::TweenSetter setter[kBlockSize];
    Cold cold[kBlockSize];
  };

  Hot& hot(std::uint32_t i) const { return blocks_[i >> kBlockBits]->hot[i & (kBlockSize - 1)]; }
  Cold& cold(std::uint32_t i) const { return blocks_[i >> kBlockBits]->cold[i & (kBlockSize - 1)]; }
  detail::TweenSetter& setter(std::uint32_t i) const { return blocks_[i >> kBlockBits]->setter[i & (kBlockSize - 1)]; }

  Tween Start(Object* target, detail::TweenGetter getter, detail::TweenSetter setter, const float* end,
              int components, float duration, Mode mode);
  std::uint32_t Acquire();
  void AddBlock();
  // The live slot a handle names, or nullptr.
  Hot* Find(const Tween& t) const;
  static Hot* Slot(const Tween& t);  // the same through the handle's own manager
  bool Running(std::uint32_t i, std::uint32_t generation) const;
  static void SetFlag(Hot& h, std::uint8_t flag, bool on);
  void Bind(std::uint32_t i, Object* target);
  void Append(std::uint32_t sequence, TweenCallback callback);
  void Advance(float scaledDt, float unscaledDt);
  void Step(std::uint32_t i, float dt);
  void BeginPlaying(std::uint32_t i);
  void CaptureStart(std::uint32_t i);
  float EaseAt(std::uint32_t i, float progress) const;
  void Write(std::uint32_t i, float progress);
  bool EndCycle(std::uint32_t i, std::uint32_t generation);
  void CompleteNow(std::uint32_t i, std::uint32_t generation);
  void Finish(std::uint32_t i);
  void Rewind(std::uint32_t i, bool includeDelay);
  template <typename Match>
  int KillMatching(Match&& match, bool complete);
  void MarkDead(std::uint32_t i);
  bool AnyBoundIn(const SceneObject& root) const;
  void Release(std::uint32_t i);
  void Compact();
  std::uint32_t frame() const;

  Engine& engine_;
  std::vector<std::unique_ptr<Block>> blocks_;
  int slotCount_ = 0;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> active_;  // live tweens and not yet compacted dead ones, in start order
  int live_ = 0;
  int liveBound_ = 0;  // live tweens with a target
  tween_detail::ObjectCounts boundObjects_;  // their targets' scene objects
  int iterating_ = 0;
  bool needsCompact_ = false;
};


// ---------------------------------------------------------------------------------------------
// Template definitions

template <TweenValue T, typename Get, typename Set>
  requires std::is_invocable_r_v<T, Get&> && std::is_invocable_v<Set&, T>
Tween TweenManager::To(Object* target, Get&& getter, Set&& setter, const T& end, float duration) {
  float packed[4]{};
  detail::Pack(end, packed);
  return Start(
      target,
      detail::TweenGetter([g = std::forward<Get>(getter)](float* out) mutable { detail::Pack(static_cast<T>(g()), out); }),
      detail::TweenSetter([s = std::forward<Set>(setter)](const float* in) mutable { s(detail::Unpack<T>(in)); }),
      packed, detail::kComponents<T>, duration, Mode::Lerp);
}

template <TweenValue T>
Tween TweenManager::To(Object* target, T& value, const T& end, float duration) {
  T* p = &value;
  return To(target, [p] { return *p; }, [p](const T& v) { *p = v; }, end, duration);
}

template <TweenValue T, typename Get, typename Set>
  requires std::is_invocable_r_v<T, Get&> && std::is_invocable_v<Set&, T>
Tween TweenManager::Punch(Object* target, Get&& getter, Set&& setter, const T& punch, float duration, int vibrato,
                          float elasticity) {
  float packed[4]{};
  detail::Pack(punch, packed);
  Tween t = Start(
      target,
      detail::TweenGetter([g = std::forward<Get>(getter)](float* out) mutable { detail::Pack(static_cast<T>(g()), out); }),
      detail::TweenSetter([s = std::forward<Set>(setter)](const float* in) mutable { s(detail::Unpack<T>(in)); }),
      packed, detail::kComponents<T>, duration, Mode::Punch);
  Cold& c = cold(t.index_);
  c.punchVibrato = static_cast<float>(vibrato < 0 ? 0 : vibrato);
  c.punchElasticity = elasticity < 0 ? 0.f : elasticity > 1 ? 1.f : elasticity;
  return t.SetEase(Ease::Linear);
}

}  // namespace engine
