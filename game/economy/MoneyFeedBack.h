#pragma once
// Money pop-ups: a fixed set of pop-ups built at creation and used in turn, each showing an amount
// as CashUnit writes it ("1.5K") while a coin burst plays. A pop-up stays attached to this object
// (it moves with it) or, in world-space mode, is released where this object stands, stays there
// when the object moves on, and is hidden after one second of game time.
//
//   feedback->ShowFeedback(1500);   // pop-up 0 shows "1.5K"; the next call uses pop-up 1
//
// A pop-up template is an object with a clip player (its default clip is the pop-up's animation)
// and a world text label somewhere below it. The coin effect is hidden again only by a world-space
// hide that finds all its particles (its child effects' too) dead.
//
// The delayed hides are kept in the component rather than as coroutines, so showing a pop-up
// allocates nothing; like routines they count scaled time and end when the component is disabled
// or destroyed. Pop-ups released into the scene are destroyed with the component, so none is left
// floating behind it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ClipPlayer;
class ParticleSystem;
class SceneObject;
class Template;
class TextLabel;
class Transform;
}  // namespace engine

class MoneyFeedBack : public engine::Component {
 public:
  MoneyFeedBack();

  engine::Template* cashGain = nullptr;
  engine::Ref<engine::ParticleSystem> coinFX;
  int poolCount = 1;  // pop-ups built at creation; content must give at least 1
  bool worldSpace = false;
  std::vector<engine::Ref<engine::SceneObject>> cashGainObjects;
  std::vector<engine::Ref<engine::ClipPlayer>> cashGainAnimations;
  std::vector<engine::Transform*> cashGainTransforms;  // valid while the matching object lives
  std::vector<engine::Ref<engine::TextLabel>> cashGainTexts;
  int cashGainsIndex = 0;
  float delay = 1;  // seconds a released pop-up stays shown
  engine::Ref<engine::ParticleSystem> coinFX_main;  // the coin effect's main settings

  // Shows the next pop-up with CashUnit(cash, false) and plays the coin burst. Without pop-ups
  // (poolCount 0 or less) it reports an out-of-range error (std::out_of_range) and shows nothing.
  void ShowFeedback(float cash);
  // Hides pop-up `index` after `delay` seconds of game time, then the coin effect if its particles
  // are all dead. Started by ShowFeedback in world-space mode.
  void ResetParent(int index);

  // Delayed hides not yet done.
  int pendingHides() const { return static_cast<int>(hides_.size()); }

  void OnCreate();
  void OnUpdate();
  void OnDisable() { hides_.clear(); }
  void OnDestroy();

 private:
  struct Hide {
    double at;  // scaled game time
    int index;
  };
  void HideNow(int index);

  std::vector<Hide> hides_;  // in the order they were started; equal delays keep it sorted by time
};
