#pragma once
// Tells the player, once, that progress is not being saved: when the settings store stops being
// able to write (a write-protected file, a disk that is full, another program holding the file),
// `panel` is shown for `showSeconds`. The game goes on meanwhile; the store says in the log why,
// and tries again with every later change. Shown again only if saving starts and then stops again.
#include "engine/core/Component.h"

class SaveWarning : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> panel;  // what is shown; hidden at creation
  float showSeconds = 4;

  bool showing() const { return _shownFor >= 0; }

  void OnCreate();
  void OnUpdate();

 private:
  bool _wasSaving = true;
  float _shownFor = -1;  // seconds the panel has been up; -1 while hidden
};
