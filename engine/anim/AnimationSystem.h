#pragma once
// Evaluates every enabled clip player and animation controller once per frame, in the engine's
// tweens phase: after the every-frame calls and the routines (so parameters set and clips played
// there show in the same frame) and before the late-frame calls (so cameras see the animated pose).
// One list walk instead of an every-frame call per component; the list survives components that
// disable themselves or others while it is walked (a clip that animates "active").
#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Animator;
class ClipPlayer;

class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}

  void OnTweens() override;

  void Add(ClipPlayer& player) { players_.Add(&player); }
  void Remove(ClipPlayer& player) { players_.Remove(&player); }
  void Add(Animator& animator) { animators_.Add(&animator); }
  void Remove(Animator& animator) { animators_.Remove(&animator); }

 private:
  // Members in order of enabling; removal during a walk leaves a hole, closed after it.
  template <typename T>
  class List {
   public:
    void Add(T* item) {
      if (SlotOf(item) >= 0) return;
      SlotOf(item) = static_cast<int>(items_.size());
      items_.push_back(item);
    }
    void Remove(T* item) {
      if (SlotOf(item) < 0) return;
      items_[static_cast<size_t>(SlotOf(item))] = nullptr;
      SlotOf(item) = -1;
      holes_ = true;
      if (walking_ == 0) Compact();
    }
    template <typename F>
    void Walk(F&& visit) {
      ++walking_;
      for (size_t i = 0; i < items_.size(); ++i)
        if (T* item = items_[i]) visit(*item);
      --walking_;
      if (walking_ == 0 && holes_) Compact();
    }

   private:
    void Compact() {
      size_t w = 0;
      for (size_t r = 0; r < items_.size(); ++r)
        if (T* item = items_[r]) {
          SlotOf(item) = static_cast<int>(w);
          items_[w++] = item;
        }
      items_.resize(w);
      holes_ = false;
    }
    std::vector<T*> items_;
    int walking_ = 0;
    bool holes_ = false;
  };

  static int& SlotOf(ClipPlayer* player);
  static int& SlotOf(Animator* animator);

  Engine& engine_;
  List<ClipPlayer> players_;
  List<Animator> animators_;
};

}  // namespace engine
