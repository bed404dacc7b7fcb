/*
 * Builds a ring of inactive pop-ups at creation and shows them in turn, each with its amount, its
 * clip and the shared coin effect. Four parallel lists keep a pop-up's object, clip player,
 * transform and label under the same index. In world-space mode ShowFeedback also queues a timed
 * hide, which OnUpdate carries out when the scaled clock reaches it. OnCreate has to run first,
 * since ShowFeedback throws while the lists are empty.
 */
#include "game/economy/MoneyFeedBack.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "game/economy/UnitConversion.h"

MoneyFeedBack::MoneyFeedBack() = default;

void MoneyFeedBack::OnCreate() {
  if (poolCount > 0 && !cashGain)
    engine::Log::ErrorF("MoneyFeedBack on \"{}\" has no cashGain template: it has no pop-ups to show.",
                        gameObject().name());
  for (int i = 0; cashGain && i < poolCount; ++i) {
    engine::SceneObject* popup =
        cashGain->Instantiate(engine(), &gameObject(), transform().position(), transform().rotation());
    // A failed copy ends the loop with fewer pop-ups than poolCount, so later code goes by the
    // size of the list.
    if (!popup) break;
    cashGainObjects.emplace_back(popup);
    popup->SetActive(false);
    cashGainAnimations.emplace_back(popup->GetComponent<engine::ClipPlayer>());
    cashGainTransforms.push_back(&popup->transform());
    cashGainTexts.emplace_back(popup->GetComponentInChildren<engine::TextLabel>(true));
  }
  coinFX_main = coinFX;
  if (engine::ParticleSystem* main = coinFX_main.get())
    main->simulationSpace = worldSpace ? engine::SimulationSpace::World : engine::SimulationSpace::Local;
  // Room for a second's worth of hides at a pop-up a frame, so showing never grows the list.
  hides_.reserve(64);
}

void MoneyFeedBack::ShowFeedback(float cash) {
  const int count = static_cast<int>(cashGainObjects.size());
  const int i = cashGainsIndex;
  if (i < 0 || i >= count)
    throw std::out_of_range(fmt::format("MoneyFeedBack on \"{}\": pop-up index {} is out of range (there are {})",
                                        gameObject().name(), i, count));
  if (engine::SceneObject* popup = cashGainObjects[static_cast<size_t>(i)].get()) {
    popup->SetActive(true);
    if (engine::TextLabel* label = cashGainTexts[static_cast<size_t>(i)].get())
      label->text = UnitConversion::CashUnit(cash, false);
    if (worldSpace) {
      engine::Transform& placed = *cashGainTransforms[static_cast<size_t>(i)];
      // Brought back here first, because an earlier show may have left this pop-up at the scene
      // root, where it was released.
      placed.SetPosition(transform().position());
      placed.SetParent(nullptr, true);
      ResetParent(i);
    }
    if (engine::ClipPlayer* animation = cashGainAnimations[static_cast<size_t>(i)].get()) animation->Play();
  }
  if (engine::ParticleSystem* fx = coinFX.get()) {
    fx->gameObject().SetActive(true);
    fx->Play();
  }
  // With 3 pop-ups the index runs 0, 1, 2, 0.
  cashGainsIndex = i + 1 == count ? 0 : i + 1;
}

void MoneyFeedBack::ResetParent(int index) { hides_.push_back(Hide{engine().time().time + delay, index}); }

void MoneyFeedBack::OnUpdate() {
  const double now = engine().time().time;
  // One at a time: hiding may disable this component, which drops the rest.
  for (size_t k = 0; k < hides_.size();) {
    // Stepped over rather than ending the loop: `delay` is public, so a change between two shows
    // can leave the list out of time order.
    if (hides_[k].at > now) {
      ++k;
      continue;
    }
    const int index = hides_[k].index;
    // Removed before hiding, because HideNow can end in OnDisable clearing the list. k stays put,
    // as the next entry has moved into its place.
    hides_.erase(hides_.begin() + static_cast<std::ptrdiff_t>(k));
    HideNow(index);
  }
}

void MoneyFeedBack::HideNow(int index) {
  if (index >= 0 && index < static_cast<int>(cashGainObjects.size()))
    if (engine::SceneObject* popup = cashGainObjects[static_cast<size_t>(index)].get()) popup->SetActive(false);
  // All pop-ups share the effect, so particles of a newer burst keep it active until a later hide.
  if (engine::ParticleSystem* fx = coinFX.get())
    if (fx->ParticleCountWithChildren() == 0) fx->gameObject().SetActive(false);
}

void MoneyFeedBack::OnDestroy() {
  // Released pop-ups sit at the scene root, where nothing else would ever hide them.
  for (auto& popup : cashGainObjects) engine().Destroy(popup.get());
}
