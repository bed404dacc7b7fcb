#pragma once
// A quick reaction on screen: a smiley picture and a short word, picked at random from a good or a
// bad set, played in by the "trig" trigger of the animation controller on the component's own
// object. A reaction starts a cooldown of `displayDelay` seconds of game time (it stands still
// while the game is paused) during which further reactions are dropped, unless the caller insists.
//
// One instance serves the scene (EmojiFeedback::Instance()); wired events call it. Each of the
// four sets must hold at least one element (the content check rejects an empty one): an empty set
// makes its reaction fail with an out-of-range error, after the cooldown has restarted (and, for
// an empty word set, after the picture has changed).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/framework/Singleton.h"

namespace engine {
class Animator;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class EmojiFeedback : public Singleton<EmojiFeedback> {
 public:
  float displayDelay = 2;  // seconds
  engine::Ref<engine::ui::Image> smileyIMG;
  engine::Ref<engine::ui::Text> textEmoji;
  std::vector<std::string> goodSmileys;  // sprite names
  std::vector<std::string> badSmileys;
  std::vector<std::string> goodTexts;
  std::vector<std::string> badTexts;
  engine::Ref<engine::Animator> reactionAnimation;  // found at creation
  float currentTime = 0;                            // cooldown left, seconds

  // Shows a bad (isBad) or good reaction; during the cooldown only when ignoreDelay.
  void Triggered(bool isBad, bool ignoreDelay);
  // For wired events, whose operations take one argument: with the cooldown, and through it.
  void Triggered(bool isBad) { Triggered(isBad, false); }
  void TriggeredIgnoringDelay(bool isBad) { Triggered(isBad, true); }

  void OnCreate();
  void OnUpdate();
};
