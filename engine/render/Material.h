#pragma once
// Materials: a shader and values for its named properties (colours, floats, vectors, textures),
// and how the result blends. Objects that share a mesh and a material are drawn together in one
// instanced draw call.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "engine/render/Image.h"
#include "engine/render/Shader.h"

namespace engine {

class RenderTexture;

enum class BlendMode { Alpha, Additive };

// A material's value as content writes it: a number (1 component) or a list of 2 to 4.
struct MaterialProperty {
  std::string name;
  int components = 1;
  Vector4 value{0, 0, 0, 0};
};
struct MaterialProperties {
  std::vector<MaterialProperty> items;
};

class Material : public DataAsset {
 public:
  struct Value {
    PropertyId id = -1;
    PropertyType type = PropertyType::Float;
    Vector4 value{0, 0, 0, 0};
    Ref<Texture> texture;
    const RenderTexture* target = nullptr;  // a render target bound as a texture (this frame only)
  };

  // With no shader given, the "Lit" shader.
  Material();
  explicit Material(const Shader* shader, std::string name = {});

  const Shader* shader() const { return shader_.get(); }

  // Transparent materials are drawn after the opaque ones, back to front, blended, without
  // writing depth.
  bool transparent = false;
  BlendMode blend = BlendMode::Alpha;
  bool doubleSided = false;

  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(PropertyId id, float v);
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(PropertyId id, const Color& c);
  void SetVector(std::string_view name, const Vector4& v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(PropertyId id, const Vector4& v);
  void SetTexture(std::string_view name, Texture* t) { SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(PropertyId id, Texture* t);
  void SetTexture(std::string_view name, const RenderTexture* t) { SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(PropertyId id, const RenderTexture* t);

  // The value set, else the shader's default, else zero.
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(PropertyId id) const { return GetVector(id).x; }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(PropertyId id) const;
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(PropertyId id) const;
  Texture* GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  Texture* GetTexture(PropertyId id) const;
  // Set on this material, or declared by its shader.
  bool HasProperty(std::string_view name) const;

  // "_Color", the main colour of the built-in shaders.
  Color color() const { return GetColor(ColorId()); }
  void SetColor(const Color& c) { SetColor(ColorId(), c); }

  const std::vector<Value>& values() const { return values_; }
  const Value* Find(PropertyId id) const;

  static PropertyId ColorId();

  // Content's view: the shader by name (a built-in shader; an unknown name leaves no shader and
  // is remembered for the error), and the values set, except textures, in the order set.
  std::string shaderName() const;
  void SetShaderByName(const std::string& name);
  const std::string& unknownShaderName() const { return unknownShader_; }
  MaterialProperties propertyTable() const;
  void SetPropertyTable(const MaterialProperties& table);

 private:
  Value& Slot(PropertyId id, PropertyType type);
  Ref<const Shader> shader_;
  std::vector<Value> values_;
  std::string unknownShader_;
};

}  // namespace engine
