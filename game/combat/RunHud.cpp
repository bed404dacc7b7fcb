/*
 * Both components poll the crowd references on update and leave the interface alone while what
 * they show is unchanged. Each remembers the last crowd it saw, so a new level's crowd starts
 * afresh.
 */
#include "game/combat/RunHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"

void LevelProgressBar::OnUpdate() {
  Crowd* crowd = crowdRef ? crowdRef->crowd.get() : nullptr;
  engine::SceneObject* end = endLine ? endLine->sceneObject.get() : nullptr;
  if (!crowd || !end) return;
  const float z = crowd->transform().position().z;
  if (crowd != _crowd) _crowd = crowd, _startZ = z;
  const float length = end->transform().position().z - _startZ;
  // From a start at 0 to an end at 100, z 25 gives 0.25; an end line level with the start or
  // behind it counts as full.
  const float p = length > 0 ? std::clamp((z - _startZ) / length, 0.f, 1.f) : 1.f;
  if (std::abs(p - _progress) < 0.002f) return;
  _progress = p;
  if (engine::ui::RectTransform* r = fill.get()) r->SetAnchorMax({p, r->anchorMax().y});
}

void DuelScoreboard::OnUpdate() {
  Crowd* player = playerCrowd ? playerCrowd->crowd.get() : nullptr;
  Crowd* enemy = enemyCrowd ? enemyCrowd->crowd.get() : nullptr;
  // Without this reset, a new crowd that has not set off yet would pass for one that has finished
  // its run.
  if (player != _crowd) _crowd = player, _ran = false;
  if (player && player->Active()) _ran = true;
  const bool show = player && enemy && _ran && !player->Active();
  if (show != _shown || (panel && panel->activeSelf() != show)) {
    _shown = show;
    if (engine::SceneObject* o = panel.get()) o->SetActive(show);
  }
  if (!show) return;
  const int p = static_cast<int>(player->SpawnedAgents().size()), e = static_cast<int>(enemy->SpawnedAgents().size());
  if (p != _player)
    if (engine::ui::Text* t = playerText.get()) t->SetText(std::to_string(_player = p));
  if (e != _enemy)
    if (engine::ui::Text* t = enemyText.get()) t->SetText(std::to_string(_enemy = e));
}
