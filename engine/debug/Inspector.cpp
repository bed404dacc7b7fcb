/*
 * Builds an ImGui view of the running game and writes edits back into it. Draw rebuilds its open
 * sections from the live objects on each call; a click in the scene tree sets selected_, which the
 * section below reads. Field values travel as JSON: Read makes a copy, EditValue changes that copy
 * through widgets, and Edit decodes it into the object with the field's registered reader.
 * Editable decides which fields take this path, and lastError_ carries the outcome of the latest
 * Edit to the screen. Draw needs an open ImGui frame, while Edit and Value use no ImGui calls.
 */
#include "engine/debug/Inspector.h"

// Contents: editing through the registry; the tab; the scene tree; fields and values; data
// assets; physics; frame statistics.

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "engine/content/ContentError.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace engine {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Editing through the registry

namespace {

// The field called `name` in the type or its bases.
const FieldInfo* FindField(const TypeInfo& type, const std::string& name) {
  // The search goes from the object's own type up to its bases, so a derived field hides a base
  // field of the same name.
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == name) return &f;
  return nullptr;
}

// A field's JSON form, or why it cannot be read now (a value the data bank does not hold yet).
json Read(const FieldInfo& f, Object& object, const TypeRegistry& types) {
  try {
    return f.write(f.owner->cast(&object), types);
  } catch (const std::exception& x) {
    // The reason takes the value's place under the key "unavailable", which DrawFields looks for
    // to show text instead of an editor.
    return json{{"unavailable", x.what()}};
  }
}

std::string Compact(const json& value) {
  std::string text = value.dump();
  // 117 characters and three dots make 120 again; a text of exactly 120 stays whole.
  if (text.size() > 120) text = text.substr(0, 117) + "...";
  return text;
}

}  // namespace

// Values whose JSON form resolves nothing: scalars, enums, and lists and structs of them.
bool Inspector::Editable(const ValueType* type) const {
  if (!type) return false;
  switch (type->kind) {
    case ValueType::Kind::Scalar:
    case ValueType::Kind::Enum: return true;
    // A list is judged by its innermost element: a list of lists of enums passes, a list of
    // references does not.
    case ValueType::Kind::List: return Editable(type->element);
    case ValueType::Kind::Struct: {
      const TypeRegistry& types = engine_.Get<TypeRegistry>();
      // A struct with a custom entry in the registry is refused even if each of its fields would
      // pass.
      if (types.CustomFor(type->cpp)) return false;
      const TypeInfo* info = types.Find(type->cpp);
      if (!info) return false;
      // One field that cannot be edited makes the whole struct read-only.
      return std::all_of(info->fields.begin(), info->fields.end(), [&](const FieldInfo& f) { return Editable(f.type); });
    }
    default: return false;
  }
}

bool Inspector::Edit(Object& object, const std::string& name, const json& value) {
  const TypeRegistry& types = engine_.Get<TypeRegistry>();
  types.Seal();
  const TypeInfo* type = types.TypeOf(object);
  const FieldInfo* field = type ? FindField(*type, name) : nullptr;
  // An object whose type is not registered ends here too, with the same message as an unknown
  // field name.
  if (!field) {
    lastError_ = "\"" + object.name() + "\" has no field " + name;
    return false;
  }
  // DrawFields makes this test as well, but Edit is public and can be called without the tab.
  if (!Editable(field->type)) {
    lastError_ = name + " holds references or events: not edited here";
    return false;
  }
  ContentErrors errors;
  // The last argument is the path of the value: field "speed" gives "/speed".
  DecodeContext ctx(types, errors, "inspector", "/" + name);
  bool ok = false;
  try {
    ok = field->read(field->owner->cast(&object), value, ctx);
  } catch (const std::exception& x) {
    // An exception becomes one more entry in errors, so the caller gets a false result and a
    // reason instead of a throw.
    ctx.Error(x.what());
  }
  // A read can return true and still have recorded errors; their text is then kept. An edit that
  // goes through clears the message of an earlier one.
  lastError_ = ok && errors.empty() ? std::string() : errors.ToString();
  return lastError_.empty();
}

json Inspector::Value(Object& object, const std::string& name) const {
  const TypeRegistry& types = engine_.Get<TypeRegistry>();
  types.Seal();
  // Live values are searched through all the bases before any field, so a live value wins over a
  // field of the same name.
  for (const TypeInfo* t = types.TypeOf(object); t; t = t->base) {
    for (const FieldInfo& f : t->live)
      if (f.name == name) return Read(f, object, types);
  }
  const TypeInfo* type = types.TypeOf(object);
  const FieldInfo* field = type ? FindField(*type, name) : nullptr;
  return field ? Read(*field, object, types) : json();
}

void Inspector::Select(Component* component) { selected_.Reset(component); }
Component* Inspector::selected() const { return selected_.get(); }

// ---------------------------------------------------------------------------------------------
// The tab

void Inspector::Draw() {
  // The scene comes before the selected component, so a component clicked in the tree shows its
  // fields in the same frame.
  if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
    DrawScene(engine_.activeScene(), "Active scene");
    DrawScene(engine_.persistentScene(), "Kept between scenes");
  }
  if (ImGui::CollapsingHeader("Selected component", ImGuiTreeNodeFlags_DefaultOpen)) DrawSelected();
  if (ImGui::CollapsingHeader("Data assets")) DrawAssets();
  if (ImGui::CollapsingHeader("Physics")) DrawPhysics();
  if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) DrawFrame();
}

// ---------------------------------------------------------------------------------------------
// The scene tree

void Inspector::DrawScene(Scene& scene, const char* title) {
  ImGui::PushID(title);
  // The node's id is the fixed title; the scene name and root count are only shown text, so the
  // node stays open when they change.
  if (ImGui::TreeNodeEx(title, ImGuiTreeNodeFlags_DefaultOpen, "%s: %s (%zu)", title, scene.name().c_str(),
                        scene.roots().size())) {
    for (const auto& root : scene.roots())
      if (!root->hidden() && !root->doomed()) DrawObject(*root);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

void Inspector::DrawObject(SceneObject& object) {
  // Rows share the ids "##active" and "object", so the object's address is what keeps their click
  // and open states apart.
  ImGui::PushID(&object);
  bool active = object.activeSelf();
  // The box shows the object's own flag and the text colour the whole chain: a ticked child of an
  // inactive parent stays ticked but is dimmed.
  if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
  ImGui::SameLine();
  const bool dim = !object.activeInHierarchy();
  if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  const bool open = ImGui::TreeNode("object", "%s", object.name().c_str());
  // The colour is popped before the children are drawn, since each one decides its own.
  if (dim) ImGui::PopStyleColor();
  if (open) {
    const TypeRegistry& types = engine_.Get<TypeRegistry>();
    for (const auto& c : object.components()) {
      const TypeInfo* type = types.TypeOf(*c);
      const std::string label = "[" + (type ? type->name : std::string("unregistered")) + "]";
      // Two components of one type on an object have equal labels; the pointer keeps them
      // distinct.
      ImGui::PushID(c.get());
      if (ImGui::Selectable(label.c_str(), selected_.get() == c.get())) Select(c.get());
      ImGui::PopID();
    }
    for (const auto& child : object.children())
      if (!child->hidden() && !child->doomed()) DrawObject(*child);
    // TreePop belongs only to a node that returned open, so it stays inside this branch.
    ImGui::TreePop();
  }
  ImGui::PopID();
}

// ---------------------------------------------------------------------------------------------
// Fields and values

void Inspector::DrawSelected() {
  Component* c = selected_.get();
  // The selection is read again each frame, and nothing selected gives the hint alone.
  if (!c) {
    ImGui::TextDisabled("Open an object above and pick one of its [components].");
    return;
  }
  const TypeRegistry& types = engine_.Get<TypeRegistry>();
  types.Seal();
  const TypeInfo* type = types.TypeOf(*c);
  ImGui::Text("%s on \"%s\"", type ? type->name.c_str() : "?", c->gameObject().name().c_str());
  if (type) DrawFields(*c, *type);
}

void Inspector::DrawFields(Object& object, const TypeInfo& type) {
  const TypeRegistry& types = engine_.Get<TypeRegistry>();
  ImGui::PushID(&object);
  for (const TypeInfo* t = &type; t; t = t->base) {
    for (const FieldInfo& f : t->live) {
      const json value = Read(f, object, types);
      ImGui::TextColored(ImVec4(0.55f, 0.85f, 1, 1), "%s", f.name.c_str());
      ImGui::SameLine();
      ImGui::TextWrapped("%s", Compact(value).c_str());
    }
    for (const FieldInfo& f : t->fields) {
      // The widgets work on this copy. It is dropped after the pass, so the next frame shows what
      // the object really holds, even after a refused edit.
      json value = Read(f, object, types);
      // contains is false for anything but a JSON object, so plain numbers and strings pass this
      // test.
      if (Editable(f.type) && !value.contains("unavailable")) {
        if (EditValue(f.name.c_str(), value, f.type)) Edit(object, f.name, value);
      } else {
        ImGui::TextDisabled("%s", f.name.c_str());
        ImGui::SameLine();
        ImGui::TextWrapped("%s", Compact(value).c_str());
      }
    }
  }
  // The message belongs to the inspector, not to one object: it appears under every open field
  // list until the next Edit replaces or clears it.
  if (!lastError_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", lastError_.c_str());
  ImGui::PopID();
}

// Edits a JSON value in place by its shape; true when it changed.
bool Inspector::EditValue(const char* label, json& value, const ValueType* type) {
  // An enum gets a list of its names only if the registry knows it and the value is a string;
  // otherwise the JSON shape picks the widget below.
  if (type && type->kind == ValueType::Kind::Enum) {
    const EnumInfo* info = engine_.Get<TypeRegistry>().FindEnum(type->cpp);
    if (info && value.is_string()) {
      bool changed = false;
      const std::string current = value.get<std::string>();
      if (ImGui::BeginCombo(label, current.c_str())) {
        for (const auto& [name, number] : info->values)
          if (ImGui::Selectable(name.c_str(), name == current)) value = name, changed = true;
        ImGui::EndCombo();
      }
      return changed;
    }
  }
  switch (value.type()) {
    case json::value_t::boolean: {
      bool b = value.get<bool>();
      if (!ImGui::Checkbox(label, &b)) return false;
      value = b;
      return true;
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      int i = value.get<int>();
      if (!ImGui::InputInt(label, &i)) return false;
      value = i;
      return true;
    }
    case json::value_t::number_float: {
      double d = value.get<double>();
      // Only Enter commits, so a half-typed number does not reach the object's setter. The zero
      // steps leave out the plus and minus buttons.
      if (!ImGui::InputDouble(label, &d, 0, 0, "%.4g", ImGuiInputTextFlags_EnterReturnsTrue)) return false;
      value = d;
      return true;
    }
    case json::value_t::string: {
      char buffer[256];
      // The buffer is refilled each frame; ImGui keeps the text being typed while the box is
      // active, so it survives until Enter.
      std::snprintf(buffer, sizeof buffer, "%s", value.get<std::string>().c_str());
      if (!ImGui::InputText(label, buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue)) return false;
      value = std::string(buffer);
      return true;
    }
    case json::value_t::array: {
      // Vectors and colours: one row of numbers.
      const bool numbers = !value.empty() && value.size() <= 4 &&
                           std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
      if (numbers) {
        // Room for four numbers, matching the size limit in the test above; change both together.
        double v[4] = {};
        for (size_t i = 0; i < value.size(); ++i) v[i] = value[i].get<double>();
        // Dragging adds 0.01 per pixel, so 50 pixels change a number by 0.5.
        if (!ImGui::DragScalarN(label, ImGuiDataType_Double, v, static_cast<int>(value.size()), 0.01f)) return false;
        for (size_t i = 0; i < value.size(); ++i) value[i] = v[i];
        return true;
      }
      bool changed = false;
      if (ImGui::TreeNode(label, "%s [%zu]", label, value.size())) {
        for (size_t i = 0; i < value.size(); ++i) {
          const std::string item = std::to_string(i);
          // The |= form calls EditValue for every item, where a short-circuit || would stop
          // drawing the rest after a change.
          changed |= EditValue(item.c_str(), value[i], type ? type->element : nullptr);
        }
        ImGui::TreePop();
      }
      return changed;
    }
    case json::value_t::object: {
      bool changed = false;
      if (ImGui::TreeNode(label)) {
        // Members are passed without their types, so an enum inside a struct is a text box, and
        // Edit's decoding judges the name typed.
        for (auto& [key, v] : value.items()) changed |= EditValue(key.c_str(), v, nullptr);
        ImGui::TreePop();
      }
      return changed;
    }
    default: ImGui::TextDisabled("%s: %s", label, value.dump().c_str()); return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Data assets

void Inspector::DrawAssets() {
  const TypeRegistry& types = engine_.Get<TypeRegistry>();
  types.Seal();
  for (const auto& asset : engine_.assets().all()) {
    const TypeInfo* type = types.TypeOf(*asset);
    ImGui::PushID(asset.get());
    if (ImGui::TreeNode("asset", "%s (%s)", asset->name().c_str(), type ? type->name.c_str() : "?")) {
      // Fields are read only for open nodes, so closed assets cost no JSON conversion.
      if (type) DrawFields(*asset, *type);
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
}

// ---------------------------------------------------------------------------------------------
// Physics: what each layer holds and what it touches

void Inspector::DrawPhysics() {
  PhysicsWorld& physics = engine_.Get<PhysicsWorld>();
  const PhysicsStats stats = physics.stats();
  ImGui::Text("objects simulated %d, alive %d, touching pairs %d", stats.objectsInWorld, stats.objectsAllocated,
              stats.touchingPairs);
  struct Counts {
    int colliders = 0, triggers = 0, bodies = 0;
  };
  // Ordered by layer, which orders the table rows; a layer gets an entry once a collider or body
  // is found on it.
  std::map<int, Counts> layers;
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  for (Scene* scene : {&engine_.activeScene(), &engine_.persistentScene()})
    for (const auto& root : scene->roots()) {
      root->GetComponentsInChildren(colliders);
      root->GetComponentsInChildren(bodies);
      for (Collider* c : colliders) {
        Counts& n = layers[c->gameObject().layer()];
        (c->isTrigger() ? n.triggers : n.colliders)++;
      }
      for (Rigidbody* b : bodies) layers[b->gameObject().layer()].bodies++;
      // Emptied after each root, so its components are not counted again with the next one.
      colliders.clear();
      bodies.clear();
    }
  // When BeginTable returns false, EndTable must not be called, hence the return.
  if (!ImGui::BeginTable("layers", 5, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchProp)) return;
  for (const char* h : {"layer", "colliders", "triggers", "bodies", "touches layers"}) ImGui::TableSetupColumn(h);
  ImGui::TableHeadersRow();
  for (const auto& [layer, n] : layers) {
    std::string touches;
    // Each layer is tested against every listed layer, itself included: if 0 touches 0 and 8, its
    // row reads "0 8".
    for (const auto& [other, unused] : layers)
      if (physics.LayersTouch(layer, other)) touches += (touches.empty() ? "" : " ") + std::to_string(other);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::Text("%d", layer);
    ImGui::TableNextColumn();
    ImGui::Text("%d", n.colliders);
    ImGui::TableNextColumn();
    ImGui::Text("%d", n.triggers);
    ImGui::TableNextColumn();
    ImGui::Text("%d", n.bodies);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(touches.c_str());
  }
  ImGui::EndTable();
}

// ---------------------------------------------------------------------------------------------
// Frame statistics

void Inspector::DrawFrame() {
  const Time& t = engine_.time();
  // Unscaled time keeps the rate true under slow motion: 0.02 s gives 20 ms and 50 fps. A zero
  // delta shows 0 fps instead of dividing by zero.
  const float ms = t.unscaledDeltaTime * 1000;
  ImGui::Text("frame %llu: %.2f ms (%.0f fps), time scale %.2f", static_cast<unsigned long long>(t.frameCount), ms,
              ms > 0 ? 1000 / ms : 0, t.timeScale);
  ImGui::Text("game time %.2f s, routines %zu", t.time, engine_.liveRoutines());
  // An engine can run without a renderer, so these lines appear only when one exists.
  if (engine_.Has<Renderer>()) {
    const FrameStats& s = engine_.Get<Renderer>().stats();
    ImGui::Text("draw calls %d, instances %d, triangles %d", s.drawCalls, s.instances, s.triangles);
    ImGui::Text("particles %d, culled %d, CPU %.2f ms", s.particles, s.culled, s.cpuMs);
    if (s.gpuTimeKnown) ImGui::Text("GPU %.2f ms", s.gpuMs);
  }
}

}  // namespace engine
