#pragma once
// Shaders: GLSL ES 3.00 source (`#version 300 es`) and the named properties a material can set,
// with their defaults. The renderer compiles a shader on first use. Every property is set on every
// draw (the material's value or the default), so no value leaks from one material to the next.
//
// What the renderer provides to every shader (declare what you use):
//   vertex inputs   layout(location = 0) a_Position, 1 a_Normal, 2 a_UV, 3..6 a_Model (mat4,
//                   per instance) for meshes
//   uniforms        mat4 u_ViewProj, vec3 u_CameraPos, vec3 u_CameraRight, vec3 u_CameraUp,
//                   vec3 u_LightDir (towards the light),
//                   vec3 u_LightColor, vec3 u_AmbientSky, vec3 u_AmbientGround, vec3 u_FogColor,
//                   vec3 u_FogParams (start, end, on), float u_Time
//   blits           sampler2D _MainTex (the source), vec4 _MainTex_TexelSize (1/w, 1/h, w, h),
//                   sampler2D _CameraDepthTexture, vec4 _ProjectionParams (near, far, 0, 0);
//                   the vertex stage is kBlitVertexSource (out vec2 v_UV)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"

namespace engine {

// A property name resolved once to a number; the same name gives the same id for the whole run.
using PropertyId = int;

enum class PropertyType { Float, Vector, Color, Texture };

struct ShaderProperty {
  std::string name;
  PropertyType type = PropertyType::Float;
  Vector4 defaultValue{0, 0, 0, 0};  // textures: unset means white
  PropertyId id = -1;
};

// The full-screen vertex stage of blit shaders: a triangle covering the target, v_UV in 0..1.
extern const char* const kBlitVertexSource;

class Shader : public DataAsset {
 public:
  Shader() = default;
  Shader(std::string name, std::string vertexSource, std::string fragmentSource,
         std::vector<ShaderProperty> properties = {});
  // A full-screen pass: the blit vertex stage and this fragment stage (in vec2 v_UV).
  static std::unique_ptr<Shader> ForBlit(std::string name, std::string fragmentSource,
                                         std::vector<ShaderProperty> properties = {});

  // Content's full-screen shaders: the fragment stage as lines of GLSL (JSON has no multi-line
  // strings), on the blit vertex stage.
  std::vector<std::string> fragmentLines() const;
  void SetFragmentLines(const std::vector<std::string>& lines);

  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* FindProperty(PropertyId id) const;

  static PropertyId PropertyToID(std::string_view name);
  static const std::string& PropertyName(PropertyId id);

  // Built-in shaders by name: "Lit", "Unlit", "Particle", "Trail", "BlobShadow", "Sprite" (text,
  // images and rounded rectangles), "Blit/Copy". Nullptr for other names.
  static const Shader* Builtin(std::string_view name);
  static std::vector<std::string> BuiltinNames();

 private:
  std::string vertex_, fragment_;
  std::vector<ShaderProperty> properties_;
};

}  // namespace engine
