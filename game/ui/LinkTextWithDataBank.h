#pragma once
// A label that mirrors observable data assets: whenever the int, float or string value it is
// bound to changes, the label on its own object shows the bare new value. Nothing is written at
// creation, so the authored text stays until the first change. A destroyed binding hears no more.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/framework/ScriptableData.h"

namespace engine {
class TypeRegistry;
namespace ui {
class Text;
}
}  // namespace engine

class LinkTextWithDataBank : public engine::Component {
 public:
  enum class Type { Float = 0, Int = 1, String = 2 };

  Type type = Type::Float;  // editor-side choice of the reference shown; not read at run time
  std::string before;       // not read at run time
  engine::Ref<ScriptableData<float>> floatData;
  engine::Ref<ScriptableData<int>> intData;
  engine::Ref<ScriptableData<std::string>> stringData;
  std::string after;  // not read at run time
  engine::Ref<engine::ui::Text> textLabel;  // found at creation

  void SetText(int value);
  void SetText(float value);
  void SetText(const std::string& value);

  void OnCreate();
  void OnDestroy();

};
