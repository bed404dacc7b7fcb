// Sections: slots · starting · handle calls · stopping · the update
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Frame times are sums of float steps: a delay or duration this close to its end counts as over.
constexpr float kTimeEpsilon = 1e-5f;
// How many tweens ahead the update fetches slot memory.
constexpr size_t kPrefetchAhead = 8;
// A looping tween replays at most this many loops within one update.
constexpr int kMaxLoopsPerUpdate = 64;

// The punch's offset from rest, in units of the punch, at progress u in [0, 1).
float PunchShape(float u, float vibrato, float elasticity) {
  // The punch is vibrato + 1 half sine waves, alternating sides and shrinking linearly. With
  // vibrato 3 and elasticity 0.5, u = 0.125 is the middle of the first wave and gives 1; u = 0.375
  // is the middle of the second and gives 0.75 * -0.5 = -0.375.
  const float swings = vibrato + 1;
  const float x = u * swings;
  // Eases such as OutBack can pass 1; the cap then keeps the last wave's size instead of letting
  // the size fall to 0 or below.
  const float k = std::min(std::floor(x), swings - 1);
  const float size = (swings - k) / swings;
  const bool pastRest = static_cast<int>(k) % 2 == 1;
  return size * (pastRest ? -elasticity : 1.f) * std::sin(std::numbers::pi_v<float> * (x - k));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Slots

TweenManager::TweenManager(Engine& engine) : engine_(engine) {}
TweenManager::~TweenManager() = default;

// Cut to 32 bits, which is enough because start frames are only compared for equality.
std::uint32_t TweenManager::frame() const { return static_cast<std::uint32_t>(engine_.time().frameCount); }

// Each block is its own heap allocation, so growing the list leaves existing slots where they are.
// Step depends on this: it keeps references to a slot across callbacks that may start more tweens.
void TweenManager::AddBlock() {
  blocks_.push_back(std::make_unique<Block>());
}

// Takes the most recently freed slot first. The slot comes back uninitialised: Start and Append
// set what they need and rely on Release having emptied the callbacks and node links.
std::uint32_t TweenManager::Acquire() {
  if (!free_.empty()) {
    const std::uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  if (slotCount_ == static_cast<int>(blocks_.size()) * kBlockSize) AddBlock();
  return static_cast<std::uint32_t>(slotCount_++);
}

// `tweens` is the total number of slots wanted, not an addition to those in use; sequence
// callbacks take slots from the same pool.
void TweenManager::Reserve(int tweens) {
  free_.reserve(static_cast<size_t>(std::max(tweens, slotCount_)));
  while (slotCount_ < tweens) {
    if (slotCount_ == static_cast<int>(blocks_.size()) * kBlockSize) AddBlock();
    free_.push_back(static_cast<std::uint32_t>(slotCount_++));
  }
  // Acquire pops from the back, so a descending order hands out low slots first: Reserve(3) on an
  // empty manager leaves 2, 1, 0, and the first tween gets slot 0.
  std::sort(free_.begin(), free_.end(), std::greater<>());  // low slots first
  active_.reserve(static_cast<size_t>(tweens));
}

// Resolves a handle, or gives null when it is stale. Completing counts as valid so that a
// completion callback can still restart its own tween.
TweenManager::Hot* TweenManager::Find(const Tween& t) const {
  if (t.manager_ != this || t.index_ >= static_cast<std::uint32_t>(slotCount_)) return nullptr;
  Hot& h = hot(t.index_);
  if (h.generation != t.generation_) return nullptr;
  if (h.state != State::Delayed && h.state != State::Playing && h.state != State::Completing) return nullptr;
  return &h;
}

TweenManager::Hot* TweenManager::Slot(const Tween& t) { return t.manager_ ? t.manager_->Find(t) : nullptr; }

// Asked after user code has run: false once the tween was killed, its slot reused, or its
// completion begun. Unlike Find it does not accept Completing.
bool TweenManager::Running(std::uint32_t i, std::uint32_t generation) const {
  const Hot& h = hot(i);
  return h.generation == generation && (h.state == State::Delayed || h.state == State::Playing);
}

void TweenManager::SetFlag(Hot& h, std::uint8_t flag, bool on) {
  h.flags = static_cast<std::uint8_t>(on ? h.flags | flag : h.flags & ~flag);
}

void TweenManager::Bind(std::uint32_t i, Object* target) {
  Hot& h = hot(i);
  Cold& c = cold(i);
  const bool had = h.flags & kHasTarget;
  // The old object's count must go before targetObject is overwritten, since that pointer is the
  // key it was counted under.
  if (had) boundObjects_.Remove(c.targetObject);
  c.target.Reset(target);
  c.targetRaw = target;
  c.targetObject = nullptr;
  // A component is counted under its game object, which lets KillTree find it. Any other kind of
  // target leaves targetObject null, and the counts ignore null.
  if (auto* so = dynamic_cast<const SceneObject*>(target))
    c.targetObject = so;
  else if (auto* comp = dynamic_cast<const Component*>(target))
    c.targetObject = &comp->gameObject();
  SetFlag(h, kHasTarget, target != nullptr);
  if (target) boundObjects_.Add(c.targetObject);
  // Changes by +1, 0 or -1: binding a bound tween to another target leaves the number of bound
  // tweens as it was.
  liveBound_ += (target != nullptr) - had;
}

// Adds the callback to the sequence's linked list, in call order, with -1 as the end mark. The
// node occupies a slot but is not put in active_, so the update does not visit it.
void TweenManager::Append(std::uint32_t sequence, TweenCallback callback) {
  const std::uint32_t n = Acquire();
  hot(n).state = State::Node;
  Cold& node = cold(n);
  node.onComplete = std::move(callback);
  node.nextNode = -1;
  Cold& c = cold(sequence);
  if (c.lastNode >= 0)
    cold(static_cast<std::uint32_t>(c.lastNode)).nextNode = static_cast<std::int32_t>(n);
  else
    c.firstNode = static_cast<std::int32_t>(n);
  c.lastNode = static_cast<std::int32_t>(n);
}

// Stops the tween but leaves its slot occupied until Compact. Callbacks that are still running
// therefore keep their storage, and positions in active_ do not shift under a loop. A second call
// does nothing, so the counters drop once per tween.
void TweenManager::MarkDead(std::uint32_t i) {
  Hot& h = hot(i);
  if (h.state != State::Delayed && h.state != State::Playing && h.state != State::Completing) return;
  h.state = State::Dead;
  // Makes existing handles stale at once, before the slot is reused.
  ++h.generation;
  --live_;
  if (h.flags & kHasTarget) {
    --liveBound_;
    // The pointer serves only as a lookup key here, so this works even when the object is already
    // gone.
    boundObjects_.Remove(cold(i).targetObject);
  }
  needsCompact_ = true;
}

// Must run only for slots that Compact is dropping from active_; a slot on the free list and still
// listed there would be advanced as somebody else's tween.
void TweenManager::Release(std::uint32_t i) {
  Cold& c = cold(i);
  for (std::int32_t n = c.firstNode; n >= 0;) {
    Cold& node = cold(static_cast<std::uint32_t>(n));
    // Read before the link is cleared below, or the rest of the chain would be lost.
    const std::int32_t next = node.nextNode;
    node.onComplete.Reset();
    node.nextNode = -1;
    hot(static_cast<std::uint32_t>(n)).state = State::Free;
    free_.push_back(static_cast<std::uint32_t>(n));
    n = next;
  }
  c.firstNode = c.lastNode = -1;
  // Destroys whatever the callables captured now rather than at reuse. Start does not clear the
  // callbacks, so one left behind would fire for the next tween in this slot.
  c.getter.Reset();
  c.onStart.Reset();
  c.onUpdate.Reset();
  c.onComplete.Reset();
  c.target.Reset();
  c.targetRaw = nullptr;
  c.targetObject = nullptr;
  setter(i).Reset();
  hot(i).state = State::Free;
  free_.push_back(i);
}

// Removes dead tweens while keeping the others in their order. During an update it does nothing,
// because Advance walks active_ by position; needsCompact_ stays set and the call at the end of
// Advance does the work.
void TweenManager::Compact() {
  if (!needsCompact_ || iterating_) return;
  needsCompact_ = false;
  size_t out = 0;
  for (std::uint32_t i : active_) {
    if (hot(i).state == State::Dead)
      Release(i);
    else
      active_[out++] = i;
  }
  active_.resize(out);
}

// ---------------------------------------------------------------------------------------------
// Starting

Tween TweenManager::Start(Object* target, detail::TweenGetter getter, detail::TweenSetter set, const float* end,
                          int components, float duration, Mode mode) {
  const std::uint32_t i = Acquire();
  Hot& h = hot(i);
  Cold& c = cold(i);
  // The generation survives the reset; otherwise a handle to the slot's previous tween could match
  // the new one.
  const std::uint32_t generation = h.generation;
  h = Hot{};
  h.generation = generation;
  h.state = State::Delayed;
  // A missing getter is what marks a sequence: it has no value to read or write.
  h.kind = getter ? Kind::Value : Kind::Sequence;
  h.mode = mode;
  h.components = static_cast<std::uint8_t>(components);
  for (int k = 0; k < components; ++k) h.to[k] = end[k];
  h.ease = defaultEase == Ease::Unset ? kDefaultEase : defaultEase;
  h.easeParam = DefaultEaseParameter(h.ease);
  // Advance skips the tween for the rest of this frame.
  h.startFrame = frame();
  // Seconds, or units per second if SetSpeedBased is turned on; BeginPlaying decides which.
  c.timing = duration;
  c.delay = 0;
  c.easePeriod = kDefaultElasticPeriod;
  c.curve = nullptr;
  c.loops = 1;
  c.loopsDone = 0;
  c.getter = std::move(getter);
  setter(i) = std::move(set);
  active_.push_back(i);
  ++live_;
  // Comes after the reset of `h`, so Bind sees no earlier target and removes nothing from the
  // counts.
  Bind(i, target);
  return Tween(this, i, generation);
}

// The lambdas hold a plain Transform pointer. Binding the tween to the game object is what lets
// Advance stop it before the setter is called for an object that is gone.
Tween TweenManager::ScaleTo(Transform& t, const Vector3& end, float duration) {
  Transform* p = &t;
  return To(&t.gameObject(), [p] { return p->localScale(); }, [p](const Vector3& s) { p->SetLocalScale(s); }, end,
            duration);
}

Tween TweenManager::ScaleTo(Transform& t, float uniformEnd, float duration) {
  return ScaleTo(t, Vector3(uniformEnd), duration);
}

namespace {
template <int Axis>
struct ScaleAxis {
  Transform* t;
  float operator()() const { return t->localScale()[Axis]; }
  void operator()(float v) const {
    // Reads the scale afresh at each write and changes one component, so tweens on different axes
    // of one transform can run together.
    Vector3 s = t->localScale();
    s[Axis] = v;
    t->SetLocalScale(s);
  }
};
}  // namespace

Tween TweenManager::ScaleXTo(Transform& t, float end, float duration) {
  return To(&t.gameObject(), ScaleAxis<0>{&t}, ScaleAxis<0>{&t}, end, duration);
}
Tween TweenManager::ScaleYTo(Transform& t, float end, float duration) {
  return To(&t.gameObject(), ScaleAxis<1>{&t}, ScaleAxis<1>{&t}, end, duration);
}
Tween TweenManager::ScaleZTo(Transform& t, float end, float duration) {
  return To(&t.gameObject(), ScaleAxis<2>{&t}, ScaleAxis<2>{&t}, end, duration);
}

Tween TweenManager::LocalMoveTo(Transform& t, const Vector3& end, float duration) {
  Transform* p = &t;
  return To(&t.gameObject(), [p] { return p->localPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); },
            end, duration);
}

Tween TweenManager::PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  return Punch(&t.gameObject(), [p] { return p->localScale(); }, [p](const Vector3& s) { p->SetLocalScale(s); },
               punch, duration, vibrato, elasticity);
}

// A tween with no target and zero duration: once its delay is over, Step ends the cycle at once
// and runs the appended callbacks.
Tween TweenManager::Sequence() {
  const float none[4]{};
  return Start(nullptr, nullptr, nullptr, none, 0, 0, Mode::Lerp);
}

// Even with a delay of 0 the callback waits for an update in a later frame, unless the tween is
// completed by hand first.
Tween TweenManager::DelayedCall(float delay, TweenCallback callback) {
  return Sequence().SetDelay(delay).AppendCallback(std::move(callback));
}

// ---------------------------------------------------------------------------------------------
// Handle calls

bool Tween::IsActive() const {
  auto* h = TweenManager::Slot(*this);
  if (!h) return false;
  // A bound tween whose object has gone reads as inactive even before the next update marks it
  // dead.
  return !(h->flags & TweenManager::kHasTarget) || manager_->cold(index_).target;
}


Tween Tween::SetEase(Ease ease) { return SetEase(ease, DefaultEaseParameter(ease), kDefaultElasticPeriod); }

Tween Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  if (auto* h = TweenManager::Slot(*this)) {
    // Unset means the manager's default ease, with that ease's own parameter in place of the one
    // passed.
    if (ease == Ease::Unset) {
      ease = manager_->defaultEase == Ease::Unset ? kDefaultEase : manager_->defaultEase;
      overshootOrAmplitude = DefaultEaseParameter(ease);
    }
    h->ease = ease;
    h->easeParam = overshootOrAmplitude;
    // Whichever SetEase call came last decides: an ease drops the curve, and a curve overrides the
    // ease.
    TweenManager::SetFlag(*h, TweenManager::kHasCurve, false);
    manager_->cold(index_).easePeriod = period;
  }
  return *this;
}

Tween Tween::SetEase(const Curve& curve) {
  if (auto* h = TweenManager::Slot(*this)) {
    TweenManager::SetFlag(*h, TweenManager::kHasCurve, true);
    // Stored by address, so the curve must outlive the tween.
    manager_->cold(index_).curve = &curve;
  }
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  if (auto* h = TweenManager::Slot(*this)) {
    seconds = std::max(0.f, seconds);
    auto& c = manager_->cold(index_);
    // Keeps the waiting time already spent: with a delay of 2 and 1.5 left, SetDelay(3) leaves 1.5
    // + 3 - 2 = 2.5. On a playing tween only later loops and restarts see the new delay.
    if (h->state == TweenManager::State::Delayed) h->delayLeft = std::max(0.f, h->delayLeft + seconds - c.delay);
    c.delay = seconds;
  }
  return *this;
}

Tween Tween::SetLoops(int count) {
  // 0 becomes a single run, and any negative count becomes -1, which Step treats as endless.
  if (TweenManager::Slot(*this)) manager_->cold(index_).loops = count == 0 ? 1 : count < 0 ? -1 : count;
  return *this;
}

Tween Tween::SetSpeedBased(bool speedBased) {
  if (auto* h = TweenManager::Slot(*this)) {
    // Read when playing begins, so on a tween already playing it takes effect with the next loop
    // or restart.
    TweenManager::SetFlag(*h, TweenManager::kSpeedBased, speedBased);
  }
  return *this;
}

Tween Tween::SetUnscaledTime(bool unscaled) {
  if (auto* h = TweenManager::Slot(*this)) {
    TweenManager::SetFlag(*h, TweenManager::kUnscaled, unscaled);
  }
  return *this;
}


Tween Tween::SetFrom(const float* values, int components) {
  auto* h = TweenManager::Slot(*this);
  if (!h) return *this;
  if (h->kind != TweenManager::Kind::Value || components != h->components) {
    Log::Error("Tween.From: the value's type does not match the tween's.");
    return *this;
  }
  for (int k = 0; k < components; ++k) h->from[k] = values[k];
  // kFromCaptured keeps CaptureStart from overwriting this value with the getter's. Nothing is
  // written to the target until the tween plays or is rewound.
  h->flags |= TweenManager::kFromSet | TweenManager::kFromCaptured;
  return *this;
}

Tween Tween::OnStart(TweenCallback callback) {
  if (TweenManager::Slot(*this)) manager_->cold(index_).onStart = std::move(callback);
  return *this;
}

Tween Tween::OnUpdate(TweenCallback callback) {
  if (auto* h = TweenManager::Slot(*this)) {
    // The flag spares Write a look at the cold data. It must be taken before the move below, which
    // empties `callback`.
    TweenManager::SetFlag(*h, TweenManager::kHasOnUpdate, static_cast<bool>(callback));
    manager_->cold(index_).onUpdate = std::move(callback);
  }
  return *this;
}

Tween Tween::OnComplete(TweenCallback callback) {
  if (TweenManager::Slot(*this)) manager_->cold(index_).onComplete = std::move(callback);
  return *this;
}

Tween Tween::AppendCallback(TweenCallback callback) {
  auto* h = TweenManager::Slot(*this);
  if (!h || !callback) return *this;
  if (h->kind != TweenManager::Kind::Sequence) {
    Log::Error("Tween.AppendCallback: only sequences take appended callbacks.");
    return *this;
  }
  manager_->Append(index_, std::move(callback));
  return *this;
}

// With `complete` the end value is written and completion callbacks run; without it the tween
// stops where it is. Completing a tween from its own completion callback does nothing.
void Tween::Kill(bool complete) {
  if (!TweenManager::Slot(*this)) return;
  if (complete)
    manager_->Finish(index_);
  else
    manager_->MarkDead(index_);
}

void Tween::Restart(bool includeDelay) {
  if (TweenManager::Slot(*this)) manager_->Rewind(index_, includeDelay);
}

// ---------------------------------------------------------------------------------------------
// Stopping

template <typename Match>
int TweenManager::KillMatching(Match&& match, bool complete) {
  int n = 0;
  const size_t count = active_.size();  // tweens that completion callbacks start are left alone
  // Walks by position, not by iterator: a completion callback may start a tween and make active_
  // reallocate.
  for (size_t k = 0; k < count; ++k) {
    const std::uint32_t i = active_[k];
    const Hot& h = hot(i);
    // A tween in the middle of completing is neither counted nor touched; CompleteNow ends it
    // afterwards.
    if ((h.state != State::Delayed && h.state != State::Playing) || !match(h, cold(i))) continue;
    ++n;
    if (complete)
      Finish(i);
    else
      MarkDead(i);
  }
  return n;
}

int TweenManager::KillTarget(const Object& target, bool complete) {
  if (liveBound_ == 0) return 0;
  return KillMatching(
      [&](const Hot& h, const Cold& c) { return (h.flags & kHasTarget) && c.targetRaw == &target; }, complete);
}

int TweenManager::KillTree(const SceneObject& root) {
  // The walk over the tree costs a hash lookup per object and usually spares the scan of every
  // tween.
  if (liveBound_ == 0 || !AnyBoundIn(root)) return 0;
  return KillMatching(
      [&](const Hot& h, const Cold& c) {
        // targetObject is a plain pointer, so the target must be known to exist before its parents
        // are followed.
        if (!(h.flags & kHasTarget) || !c.target) return false;
        for (const SceneObject* o = c.targetObject; o; o = o->parent())
          if (o == &root) return true;
        return false;
      },
      false);
}

bool TweenManager::AnyBoundIn(const SceneObject& root) const {
  if (boundObjects_.Has(&root)) return true;
  for (auto& child : root.children())
    if (AnyBoundIn(*child)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The update

void TweenManager::OnTweens() { Advance(engine_.time().deltaTime, engine_.time().unscaledDeltaTime); }

void TweenManager::Advance(float scaledDt, float unscaledDt) {
  // Frees tweens killed since the last update, so the loop does not visit them.
  Compact();
  const std::uint32_t now = frame();
  ++iterating_;
  const size_t count = active_.size();  // tweens started during the update wait for the next
  for (size_t k = 0; k < count; ++k) {
    if (k + kPrefetchAhead < count) {  // slots are visited by index: fetch ahead of the loop
      const std::uint32_t ahead = active_[k + kPrefetchAhead];
      __builtin_prefetch(&hot(ahead));
      __builtin_prefetch(&setter(ahead));
    }
    const std::uint32_t i = active_[k];
    Hot& h = hot(i);
    if (h.state != State::Delayed && h.state != State::Playing) continue;
    // Also holds for tweens restarted in this frame; their first step then covers no time from
    // before the start.
    if (h.startFrame == now) continue;  // started in this frame
    if ((h.flags & kHasTarget) && !cold(i).target) {  // its object is gone: stop without a word
      MarkDead(i);
      continue;
    }
    const float dt = (h.flags & kUnscaled) ? unscaledDt : scaledDt;
    // Handles a step that stays inside the current loop. The epsilon counts a sum that rounds to
    // just under the duration as finished, and passing the test means the duration is above 0, so
    // the division is sound.
    if (h.state == State::Playing && h.elapsed + dt + kTimeEpsilon < h.duration) {  // the common case
      h.elapsed += dt;
      Write(i, h.elapsed / h.duration);
      continue;
    }
    Step(i, dt);
  }
  --iterating_;
  // Has to follow the decrement, since Compact returns at once while iterating_ is set.
  Compact();
}

// Reads the start value once per tween. Later loops and restarts reuse it, so they begin from the
// same value even if the target has moved meanwhile.
void TweenManager::CaptureStart(std::uint32_t i) {
  Hot& h = hot(i);
  if (h.flags & kFromCaptured) return;
  h.flags |= kFromCaptured;
  if (h.kind == Kind::Value) cold(i).getter(h.from);
}

void TweenManager::BeginPlaying(std::uint32_t i) {
  Hot& h = hot(i);
  // Must come first: a speed-based duration is measured from the start value.
  CaptureStart(i);
  const Cold& c = cold(i);
  float duration = c.timing;
  if (h.flags & kSpeedBased) {
    float distance = 0;
    for (int k = 0; k < h.components; ++k) {
      // A punch stores its offset in `to`, so that is the distance itself. For a plain tween from
      // (0, 0, 0) to (3, 4, 0) at speed 10, the distance is 5 and the duration 0.5.
      const float d = h.mode == Mode::Punch ? h.to[k] : h.to[k] - h.from[k];
      distance += d * d;
    }
    // A speed of 0 or less gives duration 0, so the tween goes straight to its end.
    duration = c.timing > 0 ? std::sqrt(distance) / c.timing : 0.f;
  }
  h.duration = std::max(0.f, duration);
  h.elapsed = 0;
  h.state = State::Playing;
}

float TweenManager::EaseAt(std::uint32_t i, float progress) const {
  const Hot& h = hot(i);
  if (h.flags & kHasCurve) return cold(i).curve->Evaluate(progress);
  switch (h.ease) {  // the common ones without a call
    case Ease::Linear: return progress;
    // The same as 1 - (1 - p) * (1 - p): at 0.5 both give 0.75.
    case Ease::OutQuad: return progress * (2 - progress);
    // The elastic eases alone need the period, so the others leave the cold slot unread.
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: return EvaluateEase(h.ease, progress, h.easeParam, cold(i).easePeriod);
    default: return EvaluateEase(h.ease, progress, h.easeParam);
  }
}

// Sets the target's value for a progress, then calls OnUpdate. Both may run user code that kills
// or restarts the tween, so callers that go on must check Running afterwards.
void TweenManager::Write(std::uint32_t i, float progress) {
  Hot& h = hot(i);
  if (h.kind != Kind::Value) return;
  // Room for four components, which is therefore the largest value a tween can carry.
  float v[4];
  const int n = h.components;
  if (h.mode == Mode::Punch) {
    if (progress >= 1) {
      for (int k = 0; k < n; ++k) v[k] = h.from[k];  // exactly at rest
    } else {
      const Cold& c = cold(i);
      const float e = EaseAt(i, progress);
      const float s = PunchShape(e, c.punchVibrato, c.punchElasticity);
      for (int k = 0; k < n; ++k) v[k] = h.from[k] + h.to[k] * s;
    }
  } else if (progress >= 1 && !(h.flags & kHasCurve)) {
    for (int k = 0; k < n; ++k) v[k] = h.to[k];  // exactly at the end
  } else {
    // Curves come here at progress 1 too, because a curve need not end at 1: one ending at 0
    // brings the value back to its start.
    const float e = EaseAt(i, progress);
    for (int k = 0; k < n; ++k) v[k] = h.from[k] + (h.to[k] - h.from[k]) * e;
  }
  setter(i)(v);
  if (h.flags & kHasOnUpdate) cold(i).onUpdate();
}

// Writes the end value and runs a sequence's callbacks in order. False means that user code
// killed, restarted or completed the tween, and the caller must leave it alone.
bool TweenManager::EndCycle(std::uint32_t i, std::uint32_t generation) {
  Write(i, 1);
  if (!Running(i, generation) || hot(i).state != State::Playing) return false;
  // The next link is read after the callback returns, so a callback appended from within one still
  // runs in this pass.
  for (std::int32_t n = cold(i).firstNode; n >= 0; n = cold(static_cast<std::uint32_t>(n)).nextNode) {
    cold(static_cast<std::uint32_t>(n)).onComplete();
    if (!Running(i, generation) || hot(i).state != State::Playing) return false;
  }
  return true;
}

void TweenManager::CompleteNow(std::uint32_t i, std::uint32_t generation) {
  // Set before the callback: the handle stays valid for Restart, while a nested Kill(true) finds
  // nothing to finish.
  hot(i).state = State::Completing;
  if (const Cold& c = cold(i); c.onComplete) c.onComplete();
  const Hot& h = hot(i);
  // A restart has moved the state back to Delayed, and a kill has changed the generation; in both
  // cases the tween is no longer this call's to end.
  if (h.generation == generation && h.state == State::Completing) MarkDead(i);  // not restarted
}

void TweenManager::Finish(std::uint32_t i) {
  Hot& h = hot(i);
  if (h.state != State::Delayed && h.state != State::Playing) return;  // completing already
  const std::uint32_t generation = h.generation;
  // Captures the start value and skips the remaining delay. OnStart is not called on this path,
  // and remaining loops are dropped.
  if (h.state == State::Delayed) BeginPlaying(i);
  if (!EndCycle(i, generation)) return;
  CompleteNow(i, generation);
}

void TweenManager::Rewind(std::uint32_t i, bool includeDelay) {
  Hot& h = hot(i);
  Cold& c = cold(i);
  const std::uint32_t generation = h.generation;
  // Delayed even without a delay: the next step then goes through BeginPlaying again, OnStart
  // included.
  h.state = State::Delayed;
  h.elapsed = 0;
  h.delayLeft = includeDelay ? c.delay : 0;
  h.startFrame = frame();
  c.loopsDone = 0;
  // Before the first capture there is no start value to go back to, and the target has not been
  // changed.
  if (h.flags & kFromCaptured) {
    Write(i, 0);
    if (!Running(i, generation)) return;
  }
}

// Spends dt across delay, play and loops, carrying what is left from one to the next. With
// duration 0.1, no delay, endless loops and dt 0.25, a tween just begun ends two loops and stands
// 0.05 into the third, at progress 0.5.
void TweenManager::Step(std::uint32_t i, float dt) {
  Hot& h = hot(i);
  Cold& c = cold(i);
  const std::uint32_t generation = h.generation;
  float remaining = dt;
  for (int loop = 0;; ++loop) {
    if (h.state == State::Delayed) {
      if (h.delayLeft > remaining + kTimeEpsilon) {
        h.delayLeft -= remaining;
        return;
      }
      remaining = std::max(0.f, remaining - h.delayLeft);
      h.delayLeft = 0;
      BeginPlaying(i);
      // Runs in each loop, after the start value is captured and before the first write.
      if (c.onStart) {
        c.onStart();
        if (!Running(i, generation) || h.state != State::Playing) return;
      }
    }
    h.elapsed += remaining;
    if (h.elapsed + kTimeEpsilon < h.duration) {
      Write(i, h.elapsed / h.duration);
      return;
    }
    // The overshoot must be taken before elapsed is set to the duration on the next line.
    remaining = std::max(0.f, h.elapsed - h.duration);
    h.elapsed = h.duration;
    if (!EndCycle(i, generation)) return;
    ++c.loopsDone;
    if (c.loops >= 0 && c.loopsDone >= c.loops) {
      CompleteNow(i, generation);
      return;
    }
    // The next loop: back to the start value, then the start delay again.
    h.state = State::Delayed;
    h.elapsed = 0;
    // Each loop waits for the full delay again, paid for out of the time left over.
    h.delayLeft = c.delay;
    if (h.flags & kFromCaptured) {
      Write(i, 0);
      if (!Running(i, generation)) return;
    }
    // A loop that takes no time would never use up `remaining`, so it runs once per update. At the
    // loop limit the leftover time is dropped and the tween continues with the next update.
    if (c.delay + h.duration <= kTimeEpsilon || loop + 1 >= kMaxLoopsPerUpdate) return;
  }
}

}  // namespace engine
