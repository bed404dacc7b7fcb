/*
 * Stores a material's property values in a small list searched by property id. Setters go through
 * Slot, which finds or adds the entry, while getters use Find and, for numbers, fall back to the
 * shader's defaults. Property tables carry the numeric values in and out by name.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material() : Material(Shader::Builtin("Lit")) {}

Material::Material(const Shader* shader, std::string name) : DataAsset(std::move(name)) { shader_.Reset(shader); }

PropertyId Material::ColorId() {
  static const PropertyId id = Shader::PropertyToID("_Color");
  return id;
}

// Setting an id again reuses its entry and changes its type, so ids stay unique and keep the order
// in which they were first set. The returned reference lasts only until the next append, which may
// move the list.
Material::Value& Material::Slot(PropertyId id, PropertyType type) {
  for (Value& v : values_)
    if (v.id == id) {
      v.type = type;
      return v;
    }
  values_.push_back(Value{id, type, {}, {}, nullptr});
  return values_.back();
}

std::string Material::shaderName() const { return shader() ? shader()->name() : unknownShader_; }

void Material::SetShaderByName(const std::string& name) {
  const Shader* s = Shader::Builtin(name);
  shader_.Reset(s);
  unknownShader_ = s ? std::string() : name;
}

MaterialProperties Material::propertyTable() const {
  MaterialProperties table;
  for (const Value& v : values_) {
    if (v.type == PropertyType::Texture) continue;
    // Colours and vectors both go out with 4 components, so SetPropertyTable brings a colour back
    // as a vector with the same numbers.
    table.items.push_back({Shader::PropertyName(v.id), v.type == PropertyType::Float ? 1 : 4, v.value});
  }
  return table;
}

// Merges into the present values: properties the table does not name are kept.
void Material::SetPropertyTable(const MaterialProperties& table) {
  for (const MaterialProperty& p : table.items) {
    if (p.components == 1)
      SetFloat(p.name, p.value.x);
    else
      SetVector(p.name, p.value);
  }
}

const Material::Value* Material::Find(PropertyId id) const {
  for (const Value& v : values_)
    if (v.id == id) return &v;
  return nullptr;
}

void Material::SetFloat(PropertyId id, float v) { Slot(id, PropertyType::Float).value = {v, 0, 0, 0}; }
void Material::SetColor(PropertyId id, const Color& c) { Slot(id, PropertyType::Color).value = {c.r, c.g, c.b, c.a}; }
void Material::SetVector(PropertyId id, const Vector4& v) { Slot(id, PropertyType::Vector).value = v; }

void Material::SetTexture(PropertyId id, Texture* t) {
  Value& v = Slot(id, PropertyType::Texture);
  v.texture.Reset(t);
  // An entry holds either a texture asset or a render target; each overload clears the other's
  // field.
  v.target = nullptr;
}

void Material::SetTexture(PropertyId id, const RenderTexture* t) {
  Value& v = Slot(id, PropertyType::Texture);
  v.texture.Reset();
  v.target = t;
}

Vector4 Material::GetVector(PropertyId id) const {
  if (const Value* v = Find(id)) return v->value;
  if (const Shader* s = shader())
    if (const ShaderProperty* p = s->FindProperty(id)) return p->defaultValue;
  return {0, 0, 0, 0};
}

Color Material::GetColor(PropertyId id) const {
  const Vector4 v = GetVector(id);
  return {v.x, v.y, v.z, v.w};
}

Texture* Material::GetTexture(PropertyId id) const {
  const Value* v = Find(id);
  // Null also when a render target is bound, since that sits in the entry's target field.
  return v ? v->texture.get() : nullptr;
}

bool Material::HasProperty(std::string_view name) const {
  const PropertyId id = Shader::PropertyToID(name);
  if (Find(id)) return true;
  const Shader* s = shader();
  return s && s->FindProperty(id);
}

}  // namespace engine
