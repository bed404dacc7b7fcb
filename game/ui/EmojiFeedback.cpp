/*
 * Triggered picks a picture and a word independently from the chosen pair of lists, shows them and
 * fires the animation trigger. It shares currentTime with OnUpdate, which counts it down to the
 * zero that lets the next reaction through.
 */
#include "game/ui/EmojiFeedback.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"

namespace {
// A uniformly random element; an empty list is an out-of-range access, as the index 0 would be.
const std::string& Pick(const std::vector<std::string>& list, engine::Random& random, const char* what) {
  const int index = random.Range(0, static_cast<int>(list.size()));
  if (static_cast<size_t>(index) >= list.size())
    throw std::out_of_range(fmt::format("EmojiFeedback: {} index {} is out of range (there are {})", what, index,
                                        list.size()));
  return list[static_cast<size_t>(index)];
}
}  // namespace

void EmojiFeedback::OnCreate() {
  reactionAnimation.Reset(gameObject().GetComponent<engine::Animator>());
  currentTime = 0;
}

// Clamped so that the exact comparison with 0 in Triggered works: 0.01 left and a 0.016 frame give
// 0, not -0.006.
void EmojiFeedback::OnUpdate() { currentTime = std::max(currentTime - engine().time().deltaTime, 0.f); }

void EmojiFeedback::Triggered(bool isBad, bool ignoreDelay) {
  if (!ignoreDelay && currentTime != 0) return;  // a reaction is still showing
  // Restarted for forced reactions too, so they also hold back the ordinary ones that follow.
  currentTime = displayDelay;
  engine::Random& random = engine().random();
  const std::string& picture = Pick(isBad ? badSmileys : goodSmileys, random, isBad ? "badSmileys" : "goodSmileys");
  if (engine::ui::Image* image = smileyIMG.get()) image->SetSprite(picture);
  const std::string& word = Pick(isBad ? badTexts : goodTexts, random, isBad ? "badTexts" : "goodTexts");
  if (engine::ui::Text* text = textEmoji.get()) text->SetText(word);
  if (engine::Animator* animator = reactionAnimation.get()) animator->SetTrigger("trig");
}
