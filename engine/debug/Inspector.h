#pragma once
// The debug panel's "Inspector" tab: the live scenes (objects, their active flags, components),
// the selected component's fields, the data assets with their fields and current values, the
// physics layers and body counts, and frame statistics.
//
// Everything about a component or an asset comes from the type registry: fields by the names
// content files use, read through their JSON form and written back through the same path the
// loader takes (so properties go through their setters), and the types' live values (TypeBuilder
// ::Live: a data asset's current value, a state machine's state and recent changes). Values that
// hold references or wired events are shown, not edited. Nothing here knows a game type.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace engine {

class Engine;
class Component;
class DataAsset;
class SceneObject;
class Scene;
struct TypeInfo;
struct FieldInfo;
struct ValueType;

class Inspector {
 public:
  explicit Inspector(Engine& engine) : engine_(engine) {}

  // Inside the panel's ImGui frame.
  void Draw();

  // The component whose fields are shown (null: none).
  void Select(Component* component);
  Component* selected() const;
  // The last edit the registry refused, with its reason (empty when the last edit went through).
  const std::string& lastError() const { return lastError_; }

  // Writes `value` into field `name` of `object` (a component or a data asset), through the
  // registry as content loading does. False, with lastError() saying why, when the registry
  // refuses it or the field holds references or wired events.
  bool Edit(Object& object, const std::string& name, const nlohmann::json& value);
  // The JSON form of field or live value `name` of `object`, as the tab shows it (null: none).
  nlohmann::json Value(Object& object, const std::string& name) const;

 private:
  void DrawScene(Scene& scene, const char* title);
  void DrawObject(SceneObject& object);
  void DrawSelected();
  void DrawAssets();
  void DrawPhysics();
  void DrawFrame();
  // The fields and live values of `object` as its registered type has them.
  void DrawFields(Object& object, const TypeInfo& type);
  bool EditValue(const char* label, nlohmann::json& value, const ValueType* type);
  bool Editable(const ValueType* type) const;

  Engine& engine_;
  Ref<Component> selected_;
  std::string lastError_;
};

}  // namespace engine
