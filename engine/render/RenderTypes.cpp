// Material values, particle ranges and shader names have their own JSON forms (read here, with
// errors at the exact key); the rest are plain registered fields.
#include "engine/render/RenderTypes.h"

#include <fmt/format.h>

#include "engine/content/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// Writes out and count only on success. The count matters later: 1 stands for a bare number, 2 to
// 4 for a list.
bool ReadNumbers(const json& j, Vector4& out, int& count, DecodeContext& ctx) {
  if (j.is_number()) {
    out = {j.get<float>(), 0, 0, 0};
    count = 1;
    return true;
  }
  // A one-element list is refused, so a count of 1 can only come from a bare number;
  // ValidateMaterial and the encoder both rely on that.
  if (!j.is_array() || j.size() < 2 || j.size() > 4) {
    ctx.Error(fmt::format("expected a number or a list of 2 to 4 numbers, got {}", j.dump()));
    return false;
  }
  // Missing entries keep these values: [0.2, 0.4] becomes (0.2, 0.4, 0, 1) with a count of 2.
  float v[4] = {0, 0, 0, 1};  // [r, g, b] is an opaque colour
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      // The index joins the error's path for as long as scope lives, so the message points at the
      // element and not at the whole list.
      auto scope = ctx.Push(i);
      ctx.Error(fmt::format("expected a number, got {}", j[i].dump()));
      return false;
    }
    v[i] = j[i].get<float>();
  }
  out = {v[0], v[1], v[2], v[3]};
  count = static_cast<int>(j.size());
  return true;
}

// {"_Color": [1, 0, 0], "_Glossiness": 0.5}: names to a number or a list of 2 to 4 numbers.
bool DecodeMaterialProperties(const json& j, void* dst, DecodeContext& ctx) {
  if (!j.is_object()) {
    ctx.Error(fmt::format("material properties are an object of names to values, like {{\"_Color\": [1, 0, 0]}}, got {}",
                          j.dump()));
    return false;
  }
  // Values gather in a local table that replaces the target only if each entry was good; a failed
  // read leaves the material's old properties whole.
  MaterialProperties table;
  bool ok = true;
  for (auto& [name, value] : j.items()) {
    auto scope = ctx.Push(name);
    MaterialProperty p;
    // Any name is accepted here, because the shader that decides which names exist is not known at
    // this point. ValidateMaterial checks them.
    p.name = name;
    if (ReadNumbers(value, p.value, p.components, ctx))
      table.items.push_back(std::move(p));
    else
      ok = false;
  }
  if (ok) *static_cast<MaterialProperties*>(dst) = std::move(table);
  return ok;
}

json EncodeMaterialProperties(const void* src, const TypeRegistry&) {
  json out = json::object();
  // A list is written with four numbers whatever its first length: [1, 0, 0] comes back as [1, 0,
  // 0, 1], which reads to the same value. A single number stays a number, which keeps its count at
  // 1.
  for (const MaterialProperty& p : static_cast<const MaterialProperties*>(src)->items)
    out[p.name] = p.components == 1 ? json(p.value.x) : json::array({p.value.x, p.value.y, p.value.z, p.value.w});
  return out;
}

// The shader's own properties decide what each value must be; textures come from code.
void ValidateMaterial(Material& m, DecodeContext& ctx) {
  // Without a shader there is nothing to hold the properties against, so this one error is
  // reported and the rest is skipped.
  if (!m.shader()) {
    auto scope = ctx.Push("shader");
    ctx.Error(fmt::format("no built-in shader named \"{}\"{}", m.unknownShaderName(),
                          DidYouMean(m.unknownShaderName(), Shader::BuiltinNames())));
    return;
  }
  const Shader& shader = *m.shader();
  // Collected once, to suggest a near match when a property name is misspelt.
  std::vector<std::string> declared;
  for (const ShaderProperty& p : shader.properties()) declared.push_back(p.name);
  for (const MaterialProperty& p : m.propertyTable().items) {
    // Two nested scopes build the path "properties", then the name. Both end with each turn of the
    // loop, so the next property starts from a clean path.
    auto scope = ctx.Push("properties");
    auto inner = ctx.Push(p.name);
    const ShaderProperty* sp = shader.FindProperty(Shader::PropertyToID(p.name));
    if (!sp) {
      ctx.Error(fmt::format("the shader \"{}\" has no property \"{}\"{}", shader.name(), p.name,
                            DidYouMean(p.name, declared)));
    } else if (sp->type == PropertyType::Texture) {
      // Textures are tested before the number-or-list check, which would otherwise tell the author
      // to write a list of numbers for them.
      ctx.Error(fmt::format("\"{}\" is a texture; textures are set from code", p.name));
    } else if ((sp->type == PropertyType::Float) != (p.components == 1)) {
      // The check above fails when just one side holds: a Float given [1, 0] or a non-Float given
      // 0.5. A list's length is not checked, so two numbers pass for a colour.
      ctx.Error(sp->type == PropertyType::Float ? fmt::format("\"{}\" is a number", p.name)
                                                : fmt::format("\"{}\" is a list of numbers, like [1, 0.5, 0]", p.name));
    } else if (sp->type == PropertyType::Color) {
      // The table alone cannot tell a colour from another list of numbers. The type is known only
      // here, beside the shader, so colours are handed over again through SetColor.
      m.SetColor(sp->id, {p.value.x, p.value.y, p.value.z, p.value.w});
    }
  }
}

// A number (always that value) or [min, max] (a random value between the two).
bool DecodeFloatRange(const json& j, void* dst, DecodeContext& ctx) {
  auto& out = *static_cast<FloatRange*>(dst);
  if (j.is_number()) {
    // Equal ends mean a fixed value, which RandomIn returns without drawing a random number.
    out.min = out.max = j.get<float>();
    return true;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    out = {j[0].get<float>(), j[1].get<float>()};
    // RandomIn would accept swapped ends, but in content they are reported as a mistake. Equal
    // ends pass, so [2, 2] means the same as 2.
    if (out.min > out.max) {
      ctx.Error(fmt::format("a range is [min, max] with min <= max, got {}", j.dump()));
      return false;
    }
    return true;
  }
  ctx.Error(fmt::format("expected a number or [min, max], got {}", j.dump()));
  return false;
}

json EncodeFloatRange(const void* src, const TypeRegistry&) {
  const auto& r = *static_cast<const FloatRange*>(src);
  // The shorter form is written when it loses nothing: {2, 2} becomes 2 and {1, 3} becomes [1, 3],
  // and DecodeFloatRange reads both back unchanged.
  return r.min == r.max ? json(r.min) : json::array({r.min, r.max});
}

}  // namespace

// Ties the names used in content to C++ members. The strings are the format: renaming one breaks
// content that uses it, while a C++ member can be renamed freely if its string stays. A new member
// stays unknown to content until it gets a line here.
void RegisterRenderTypes(TypeRegistry& r) {
  r.Enum<DepthTextureMode>("DepthTextureMode", {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
  // These names serve the "primitive" key of both Mesh and MeshRenderer.
  r.Enum<PrimitiveType>("PrimitiveType", {{"Box", PrimitiveType::Box},
                                          {"Sphere", PrimitiveType::Sphere},
                                          {"Capsule", PrimitiveType::Capsule},
                                          {"Cylinder", PrimitiveType::Cylinder},
                                          {"Plane", PrimitiveType::Plane},
                                          {"Quad", PrimitiveType::Quad}});
  r.Enum<BlendMode>("BlendMode", {{"Alpha", BlendMode::Alpha}, {"Additive", BlendMode::Additive}});
  r.Enum<TextAlign>("TextAlign", {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
  r.Enum<SimulationSpace>("SimulationSpace", {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
  r.Enum<EmitShape>("EmitShape", {{"Point", EmitShape::Point}, {"Cone", EmitShape::Cone}, {"Sphere", EmitShape::Sphere}});
  // The two functions cast a void pointer to MaterialProperties, so the typeid given here has to
  // name that same type; the compiler cannot check it.
  r.CustomValue(typeid(MaterialProperties), "MaterialProperties", DecodeMaterialProperties, EncodeMaterialProperties);
  // Once registered, this form applies to each FloatRange field, so startLifetime, startSpeed and
  // startSize all take 2 as well as [1, 3].
  r.CustomValue(typeid(FloatRange), "FloatRange", DecodeFloatRange, EncodeFloatRange);

  // Full-screen shaders for image hooks: {"type": "Shader", "name": N, "fragment": [GLSL lines]}.
  r.Asset<Shader>("Shader")
      .Property("fragment", &Shader::fragmentLines, &Shader::SetFragmentLines)
      .Validate([](Shader& s, DecodeContext& ctx) {
        // The text must sit at position 0, so even a blank line or a comment before it is an
        // error. GLSL ES demands the same: without the directive up front, a shader is compiled as
        // version 1.00.
        if (s.fragmentSource().find("#version 300 es") != 0) {
          auto scope = ctx.Push("fragment");
          ctx.Error("a shader's fragment stage starts with the line \"#version 300 es\"");
        }
      });
  // Going through a getter and setter, not a plain field, lets one key stand for the whole
  // geometry.
  r.Asset<Mesh>("Mesh").Property("primitive", &Mesh::primitive, &Mesh::SetPrimitive);
  // Whether a property is right depends on the shader chosen beside it, so the two are compared in
  // ValidateMaterial and not as each is read.
  r.Asset<Material>("Material")
      .Property("shader", &Material::shaderName, &Material::SetShaderByName)
      .Property("properties", &Material::propertyTable, &Material::SetPropertyTable)
      .Field("transparent", &Material::transparent)
      .Field("blend", &Material::blend)
      .Field("doubleSided", &Material::doubleSided)
      .Validate(ValidateMaterial);

  r.Component<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depthTextureMode", &Camera::depthTextureMode);
  // The keys "primitive" and "mesh" both set the same mesh reference, so if both are given the one
  // applied last wins. Reading "primitive" gives Box for a mesh that is no primitive, so it does
  // not tell the two cases apart.
  r.Component<MeshRenderer>("MeshRenderer")
      .Property("primitive", &MeshRenderer::primitive, &MeshRenderer::SetPrimitive)
      .Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::material);
  r.Component<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
  r.Component<BlobShadow>("BlobShadow")
      .Field("radius", &BlobShadow::radius)
      .Field("opacity", &BlobShadow::opacity)
      .Field("groundHeight", &BlobShadow::groundHeight);
  r.Component<TextLabel>("TextLabel")
      .Field("text", &TextLabel::text)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("outlineColor", &TextLabel::outlineColor)
      .Field("outlineWidth", &TextLabel::outlineWidth)
      .Field("alignment", &TextLabel::alignment)
      .Field("faceCamera", &TextLabel::faceCamera);

  // The element type of the "bursts" list below. A burst counts only if its time lies within the
  // system's duration.
  r.Struct<ParticleSystem::Burst>("ParticleBurst")
      .Field("time", &ParticleSystem::Burst::time)
      .Field("count", &ParticleSystem::Burst::count);
  // Play, Stop and Clear are overloaded, so the casts pick the forms without arguments, which
  // reach child effects too. Emit has a single form and acts on this system alone. The
  // sizeOverLifetime pair is a Vector2, not a FloatRange: its first number may be the larger, for
  // particles that shrink.
  r.Component<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startDelay", &ParticleSystem::startDelay)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("startPalette", &ParticleSystem::startPalette)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("colorAtBirth", &ParticleSystem::colorAtBirth)
      .Field("colorAtDeath", &ParticleSystem::colorAtDeath)
      .Field("material", &ParticleSystem::material)
      .Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
      .Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
      .Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear))
      .Method("Emit", &ParticleSystem::Emit);
  // Clear needs no cast here, unlike the particle system's; adding an overload to TrailRenderer
  // would make this line ambiguous.
  r.Component<TrailRenderer>("TrailRenderer")
      .Field("time", &TrailRenderer::time)
      .Field("width", &TrailRenderer::width)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("material", &TrailRenderer::material)
      .Method("Clear", &TrailRenderer::Clear);
}

}  // namespace engine
