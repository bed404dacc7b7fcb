#pragma once
// What the run's interface reads off the track: a bar filling as the crowd nears the end line,
// and, once the crowd has stopped there, the two crowds' counts side by side for the duel.
#include "engine/core/Component.h"

namespace engine {
class SceneObject;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

class CrowdReference;
class SceneObjectReference;

class LevelProgressBar : public engine::Component {
 public:
  CrowdReference* crowdRef = nullptr;
  SceneObjectReference* endLine = nullptr;
  engine::Ref<engine::ui::RectTransform> fill;  // its right anchor follows the progress

  float progress() const { return _progress; }
  void OnUpdate();

 private:
  const void* _crowd = nullptr;  // the crowd whose start was taken (a new level, a new crowd)
  float _startZ = 0;
  float _progress = -1;
};

class DuelScoreboard : public engine::Component {
 public:
  CrowdReference* playerCrowd = nullptr;
  CrowdReference* enemyCrowd = nullptr;
  engine::Ref<engine::SceneObject> panel;  // shown from the end of the run on
  engine::Ref<engine::ui::Text> playerText;
  engine::Ref<engine::ui::Text> enemyText;

  bool shown() const { return _shown; }
  void OnUpdate();

 private:
  const void* _crowd = nullptr;
  bool _ran = false;
  bool _shown = false;
  int _player = -1, _enemy = -1;
};
