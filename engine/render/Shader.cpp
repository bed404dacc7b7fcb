/*
 * Turns property names into integer ids, holds GLSL source with its property list, and supplies a
 * fixed set of ready-made shaders. Constructing a shader resolves its properties through one
 * shared table, so FindProperty compares numbers, not strings. The first call to Shader::Builtin
 * or Shader::BuiltinNames builds the ready-made set, which registers its property names too; later
 * calls walk the same list. Id numbers therefore depend on the order in which names are first
 * seen.
 */
#include "engine/render/Shader.h"

#include <memory>
#include <unordered_map>

namespace engine {

// Contents: property ids, the Shader class, the built-in shaders' sources.

// ---------------------------------------------------------------------------------------------
// Property ids

namespace {
// The two members mirror each other: names[ids[n]] is n for a registered name n, so an entry must
// go into both, and none may be erased or reordered.
struct PropertyNames {
  std::unordered_map<std::string, PropertyId> ids;
  std::vector<std::string> names;
};
// Names are only ever added and map to the same id for the whole run, so one table serves every
// engine (it holds no state a test could observe beyond the mapping itself).
PropertyNames& Names() {
  static PropertyNames table;
  return table;
}
}  // namespace

// Registers an unknown name as a side effect, so even a misspelt one gets an id; FindProperty
// tells whether a shader has it. The first name gets 0, the next new one 1.
PropertyId Shader::PropertyToID(std::string_view name) {
  PropertyNames& t = Names();
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // Taken before the append, so the id is the index the name is about to occupy.
  const PropertyId id = static_cast<PropertyId>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(PropertyId id) {
  // Static, so the reference returned for an unknown id, such as the -1 of an unresolved property,
  // stays valid after the call.
  static const std::string none;
  const PropertyNames& t = Names();
  return id >= 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)] : none;
}

// ---------------------------------------------------------------------------------------------
// Shader

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource,
               std::vector<ShaderProperty> properties)
    : DataAsset(std::move(name)),
      vertex_(std::move(vertexSource)),
      fragment_(std::move(fragmentSource)),
      properties_(std::move(properties)) {
  // Overwrites whatever id the caller put in the property.
  for (ShaderProperty& p : properties_) p.id = PropertyToID(p.name);
}

std::unique_ptr<Shader> Shader::ForBlit(std::string name, std::string fragmentSource,
                                        std::vector<ShaderProperty> properties) {
  return std::make_unique<Shader>(std::move(name), kBlitVertexSource, std::move(fragmentSource),
                                  std::move(properties));
}

// Splits at newlines without keeping them. "a\n\nb\n" gives "a", "" and "b": after the final
// newline start equals the size, so no extra empty line is added. An empty source gives no lines.
std::vector<std::string> Shader::fragmentLines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < fragment_.size()) {
    size_t end = fragment_.find('\n', start);
    if (end == std::string::npos) end = fragment_.size();
    lines.push_back(fragment_.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Reverses fragmentLines, except that a last line without a newline gains one. The properties stay
// as they are, so a new uniform in the text gets no ShaderProperty here.
void Shader::SetFragmentLines(const std::vector<std::string>& lines) {
  fragment_.clear();
  for (const std::string& line : lines) fragment_ += line + "\n";
  vertex_ = kBlitVertexSource;
}

// With duplicate names the first one wins. The pointer leads into this shader's own vector, so it
// must not outlive the shader.
const ShaderProperty* Shader::FindProperty(PropertyId id) const {
  for (const ShaderProperty& p : properties_)
    if (p.id == id) return &p;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Built-in shaders

const char* const kBlitVertexSource = R"(#version 300 es
out vec2 v_UV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_UV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

namespace {

// The mat4 a_Model takes locations 3 to 6, one per column. With x scaled by 2, inv.x is 1/4 and
// the normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the stretched surface. The 1e-8
// floor prevents a division by zero on an axis scaled to nothing. The normal leaves here without
// unit length, so kLitFragment normalizes it.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in mat4 a_Model;
uniform mat4 u_ViewProj;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
  vec4 world = a_Model * vec4(a_Position, 1.0);
  // Normals under a scale without shear: divide by the squared axis lengths.
  mat3 m = mat3(a_Model);
  vec3 inv = vec3(1.0 / max(dot(m[0], m[0]), 1e-8), 1.0 / max(dot(m[1], m[1]), 1e-8),
                  1.0 / max(dot(m[2], m[2]), 1e-8));
  v_Normal = m * (a_Normal * inv);
  v_WorldPos = world.xyz;
  v_UV = a_UV;
  gl_Position = u_ViewProj * world;
}
)";

// Soft wrapped diffuse from one directional light, a sky/ground ambient, a little specular and rim
// light, and distance fog towards the sky colour.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform vec3 u_CameraPos;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
uniform vec3 u_FogColor;
uniform vec3 u_FogParams;
out vec4 o_Color;
void main() {
  vec4 albedo = _Color * texture(_MainTex, v_UV);
  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = u_CameraPos - v_WorldPos;
  vec3 v = normalize(toEye);
  float ndl = dot(n, u_LightDir);
  float diffuse = clamp(ndl * 0.75 + 0.25, 0.0, 1.0);
  vec3 ambient = mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(u_LightDir + v);
  float specular = pow(max(dot(n, h), 0.0), 8.0 + 56.0 * _Glossiness) * _Glossiness * step(0.0, ndl);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.2;
  vec3 c = albedo.rgb * (ambient + u_LightColor * diffuse + rim) + u_LightColor * specular * 0.4;
  c += _EmissionColor.rgb;
  float fog = u_FogParams.z *
              clamp((length(toEye) - u_FogParams.x) / max(u_FogParams.y - u_FogParams.x, 0.001), 0.0, 1.0);
  o_Color = vec4(mix(c, u_FogColor, fog), albedo.a);
}
)";

// Runs behind kMeshVertex, so its inputs mirror that stage's outputs although only v_UV is read.
const char* const kUnlitFragment = R"(#version 300 es
precision highp float;
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = _Color * texture(_MainTex, v_UV); }
)";

// Camera-facing quads, one instance per particle: centre and size, colour.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Center;
layout(location = 4) in vec4 a_Color;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraRight;
uniform vec3 u_CameraUp;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  vec3 world = a_Center.xyz + (u_CameraRight * a_Position.x + u_CameraUp * a_Position.y) * a_Center.w;
  v_UV = a_UV;
  v_Color = a_Color;
  gl_Position = u_ViewProj * vec4(world, 1.0);
}
)";

// d is 0 at the middle of the UV square and 1 at the middle of each side. With _Softness 0.6 the
// disc is solid up to d = 0.4 and half faded at 0.7. The 0.02 floor keeps the two smoothstep edges
// apart, as equal edges are undefined in GLSL. _Shape 1 turns the disc into the full quad.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Softness;
uniform float _Shape;
out vec4 o_Color;
void main() {
  float d = length(v_UV - 0.5) * 2.0;
  float disc = 1.0 - smoothstep(1.0 - max(_Softness, 0.02), 1.0, d);
  float mask = mix(disc, 1.0, _Shape);
  vec4 c = v_Color * _Color * texture(_MainTex, v_UV);
  o_Color = vec4(c.rgb, c.a * mask);
}
)";

// Flat discs on the ground under characters, drawn with the particle instance layout.
const char* const kBlobShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Center;
layout(location = 4) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  vec3 world = a_Center.xyz + vec3(a_Position.x, 0.0, a_Position.y) * a_Center.w;
  v_UV = a_UV;
  v_Color = a_Color;
  gl_Position = u_ViewProj * vec4(world, 1.0);
}
)";

// Squaring steepens the falloff: at d = 0.675 smoothstep gives 0.5, so a quarter of the alpha
// remains. The colour comes from the instance alone, hence no properties for this shader.
const char* const kBlobShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  float d = length(v_UV - 0.5) * 2.0;
  float a = 1.0 - smoothstep(0.35, 1.0, d);
  o_Color = vec4(v_Color.rgb, v_Color.a * a * a);
}
)";

// Positions must arrive in world space with the ribbon already widened, since only u_ViewProj is
// applied.
const char* const kTrailVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 4) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = a_UV;
  v_Color = a_Color;
  gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// v_UV.y runs across the ribbon: 0.5 is the centre line, 0 and 1 the borders. At 0.8875 across is
// 0.775, midway between 0.55 and 1, so half the alpha remains.
const char* const kTrailFragment = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
  float across = abs(v_UV.y * 2.0 - 1.0);
  float edge = 1.0 - smoothstep(0.55, 1.0, across);
  vec4 c = v_Color * _Color * texture(_MainTex, v_UV);
  o_Color = vec4(c.rgb, c.a * edge);
}
)";

// Text, images and rounded rectangles, for world labels and the interface overlay. Per vertex:
// colour, second colour (text outline), and parameters (x: mode 0 image / 1 text / 2 rounded
// rectangle; text: y outline width; rectangle: yz half size, w corner radius, uv = position from
// the centre in pixels).
const char* const kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 7) in vec4 a_Color;
layout(location = 8) in vec4 a_Color2;
layout(location = 9) in vec4 a_Params;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_Color2;
out vec4 v_Params;
void main() {
  v_UV = a_UV;
  v_Color = a_Color;
  v_Color2 = a_Color2;
  v_Params = a_Params;
  gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// Text reads the red channel as a distance field with the glyph edge at 0.5; an outline width of
// 0.1 lowers the outline's threshold to 0.4, reaching further out. Rectangles compute a signed
// distance, negative inside: with half size (50, 20) and radius 5, the point (50, 0) gives q = (5,
// -15) and dist 0, the border, while the centre gives -20. fwidth keeps the soft edge about a
// pixel wide at different scales.
const char* const kSpriteFragment = R"(#version 300 es
precision highp float;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_Color2;
in vec4 v_Params;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() {
  int mode = int(v_Params.x + 0.5);
  if (mode == 1) {
    float d = texture(_MainTex, v_UV).r;
    float w = max(fwidth(d) * 0.7, 0.002);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - v_Params.y;
    float outline = smoothstep(edge - w, edge + w, d);
    vec3 rgb = mix(v_Color2.rgb, v_Color.rgb, fill);
    float a = max(v_Color.a * fill, v_Color2.a * outline);
    o_Color = vec4(rgb, a);
  } else if (mode == 2) {
    vec2 q = abs(v_UV) - v_Params.yz + v_Params.w;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_Params.w;
    float aa = max(fwidth(dist), 0.001);
    o_Color = vec4(v_Color.rgb, v_Color.a * (1.0 - smoothstep(-0.5 * aa, 0.5 * aa, dist)));
  } else {
    o_Color = v_Color * texture(_MainTex, v_UV);
  }
}
)";

const char* const kCopyFragment = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
)";

// White colour and zero emission leave the texture and lighting unchanged. A Float uses only the
// first component; 0.3 gives kLitFragment a specular exponent of 8 + 56 * 0.3 = 24.8.
std::vector<ShaderProperty> LitProperties() {
  return {{"_Color", PropertyType::Color, {1, 1, 1, 1}},
          {"_MainTex", PropertyType::Texture, {}},
          {"_EmissionColor", PropertyType::Color, {0, 0, 0, 0}},
          {"_Glossiness", PropertyType::Float, {0.3f, 0, 0, 0}}};
}

// Built once, on the first call. The vector is const and owns its shaders through unique_ptr, so
// pointers handed out by Builtin stay valid until the program ends.
const std::vector<std::unique_ptr<Shader>>& BuiltinShaders() {
  // Immutable sources shared by every engine; GL programs are made per renderer.
  static const std::vector<std::unique_ptr<Shader>> shaders = [] {
    std::vector<std::unique_ptr<Shader>> v;
    v.push_back(std::make_unique<Shader>("Lit", kMeshVertex, kLitFragment, LitProperties()));
    v.push_back(std::make_unique<Shader>("Unlit", kMeshVertex, kUnlitFragment,
                                       std::vector<ShaderProperty>{{"_Color", PropertyType::Color, {1, 1, 1, 1}},
                                                                   {"_MainTex", PropertyType::Texture, {}}}));
    v.push_back(std::make_unique<Shader>("Particle", kParticleVertex, kParticleFragment,
                                       std::vector<ShaderProperty>{{"_Color", PropertyType::Color, {1, 1, 1, 1}},
                                                                   {"_MainTex", PropertyType::Texture, {}},
                                                                   {"_Softness", PropertyType::Float, {0.6f, 0, 0, 0}},
                                                                   {"_Shape", PropertyType::Float, {0, 0, 0, 0}}}));
    v.push_back(std::make_unique<Shader>("Trail", kTrailVertex, kTrailFragment,
                                       std::vector<ShaderProperty>{{"_Color", PropertyType::Color, {1, 1, 1, 1}},
                                                                   {"_MainTex", PropertyType::Texture, {}}}));
    v.push_back(std::make_unique<Shader>("BlobShadow", kBlobShadowVertex, kBlobShadowFragment));
    // Has no _Color property because the tint arrives per vertex.
    v.push_back(std::make_unique<Shader>("Sprite", kSpriteVertex, kSpriteFragment,
                                       std::vector<ShaderProperty>{{"_MainTex", PropertyType::Texture, {}}}));
    v.push_back(std::make_unique<Shader>("Blit/Copy", kBlitVertexSource, kCopyFragment));
    return v;
  }();
  return shaders;
}

}  // namespace

// The match is exact and case-sensitive. The caller does not own the result.
const Shader* Shader::Builtin(std::string_view name) {
  for (const auto& s : BuiltinShaders())
    if (s->name() == name) return s.get();
  return nullptr;
}

std::vector<std::string> Shader::BuiltinNames() {
  std::vector<std::string> names;
  for (const auto& s : BuiltinShaders()) names.push_back(s->name());
  return names;
}

}  // namespace engine
