/*
 * Builds a fixed scene once and leaves its movement to small components. BuildRenderDemo places
 * everything through Box, Character and Gate, which take their materials from DemoMaterial, a
 * lookup by name, so objects that ask for the same name share one material. After that DemoBullet
 * and DemoRunner move their objects each update from the engine's time, while DemoHud draws
 * through a callback given to the renderer. No hit is ever tested: bullets turn back at a z
 * position, and the texts on the gates, the wall and the overlay are constants.
 */
#include "app/RenderDemo.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"

namespace {

using engine::BlobShadow;
using engine::Camera;
using engine::Color;
using engine::Component;
using engine::Connection;
using engine::Engine;
using engine::Light;
using engine::Material;
using engine::MeshRenderer;
using engine::Overlay;
using engine::ParticleSystem;
using engine::PrimitiveType;
using engine::Renderer;
using engine::Scene;
using engine::SceneObject;
using engine::Shader;
using engine::SimulationSpace;
using engine::TextAlign;
using engine::TextLabel;
using engine::TextStyle;
using engine::TrailRenderer;
using engine::Vector2;
using engine::Vector3;
namespace math = engine::math;

// The wall's centre. The bullets' turning point, the counter and the sparks are derived from it
// and move with it; the confetti (z 24) and the enemy crowd (from z 26) have their own numbers and
// must be moved by hand.
constexpr float kWallZ = 20;

// Flies along +z and starts again at its muzzle once it reaches the wall.
class DemoBullet : public Component {
 public:
  // World position of the muzzle, set by Character; each flight after the first begins exactly
  // here.
  Vector3 start{0, 0, 0};
  // Units per second: from a muzzle at z 2.6 to the turn at 19.5 a flight takes about 1.2 seconds.
  float speed = 14;
  void OnUpdate() {
    Vector3 p = transform().position() + Vector3(0, 0, speed * engine().time().deltaTime);
    // The wall is 0.8 thick, so its near face is at 19.6 and the bullet turns back just before it.
    if (p.z > kWallZ - 0.5f) {
      p = start;
      // The jump to the muzzle is not flight: the old points are dropped so that no streak joins
      // the wall to the muzzle.
      if (auto* trail = gameObject().GetComponent<TrailRenderer>()) trail->Clear();
    }
    transform().SetPosition(p);
  }
};

// A running bob of the character's body.
class DemoRunner : public Component {
 public:
  // Radians added to the bob, so that neighbours do not hop in step.
  float phase = 0;
  void OnUpdate() {
    // The absolute sine below repeats every pi, so 11 radians per second give about 3.5 hops per
    // second.
    const float t = static_cast<float>(engine().time().time) * 11.f + phase;
    // The height stays between 0 and 0.08, never below the ground. This overwrites the whole local
    // position, so the character's place in the world has to be on the parent.
    transform().SetLocalPosition({0, std::abs(std::sin(t)) * 0.08f, 0});
  }
};

// A level pill, a money counter and a hint, drawn over the 3D image.
class DemoHud : public Component {
 public:
  void OnStart() {
    // A headless run has no renderer, and then nothing is registered.
    if (engine().Has<Renderer>()) connection_ = engine().Get<Renderer>().AddOverlayDrawer([](Overlay& o) { Draw(o); });
  }
  static void Draw(Overlay& o) {
    // Every measure below is multiplied by this: on a 1080 pixel wide screen it is 2 and the pill
    // becomes 300 by 104 pixels.
    const float s = static_cast<float>(o.width()) / 540.f;  // laid out for a 540 pixel wide portrait screen
    const float top = static_cast<float>(o.height());
    // A corner radius of half the height gives round ends; the coin below, 36 square with radius
    // 18, becomes a full circle by the same rule.
    o.FillRoundedRect({20 * s, top - 74 * s, 150 * s, 52 * s}, 26 * s, {0.10f, 0.13f, 0.22f, 0.78f});
    TextStyle level;
    level.size = 28 * s;
    o.DrawText("Level 1", {20 * s, top - 74 * s, 150 * s, 52 * s}, level);
    o.FillRoundedRect({o.width() - 190 * s, top - 74 * s, 170 * s, 52 * s}, 26 * s, {0.10f, 0.13f, 0.22f, 0.78f});
    o.FillRoundedRect({o.width() - 182 * s, top - 66 * s, 36 * s, 36 * s}, 18 * s, {1.f, 0.78f, 0.15f, 1});
    TextStyle money = level;
    money.align = TextAlign::Right;
    // The text's box ends 40 from the screen's right edge, 20 inside the pill, whose own edge is
    // 20 from it.
    o.DrawText("1.2K", {o.width() - 180 * s, top - 74 * s, 140 * s, 52 * s}, money);
    TextStyle hint;
    hint.size = 30 * s;
    hint.outlineColor = {0.05f, 0.08f, 0.18f, 0.8f};
    hint.outlineWidth = 3 * s;
    o.DrawText("Drag to steer", {0, 70 * s, static_cast<float>(o.width()), 50 * s}, hint);
  }

 private:
  Connection connection_;
};

// The first call for a name decides the look: later calls return that material and ignore their
// colour, transparency and gloss. A different look therefore needs a different name.
Material* DemoMaterial(Engine& engine, const std::string& name, Color color, bool transparent = false,
                       float gloss = 0.3f) {
  const std::string key = "RenderDemo/" + name;
  if (auto* m = engine.assets().Find<Material>(key)) return m;
  auto* m = engine.assets().Create<Material>(key, Shader::Builtin("Lit"));
  m->SetColor(color);
  m->SetFloat("_Glossiness", gloss);
  m->transparent = transparent;
  return m;
}

// Position and scale are local to the parent; with a null parent they are world values.
SceneObject* Box(Scene& scene, SceneObject* parent, const std::string& name, Vector3 pos, Vector3 scale, Material* m,
                 PrimitiveType type = PrimitiveType::Box) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(type, m);
  return o;
}

// The root holds the place and the shadow, and only its child "Body" bobs, so the shadow stays
// still under a hopping figure.
void Character(Scene& scene, Vector3 at, Material* body, Material* head, Material* gun, float phase) {
  Engine& e = scene.engine();
  SceneObject* root = scene.CreateObject("Character");
  root->transform().SetPosition(at);
  root->AddComponent<BlobShadow>();
  SceneObject* visual = scene.CreateObject("Body", root);
  visual->AddComponent<DemoRunner>()->phase = phase;
  Box(scene, visual, "Torso", {0, 0.5f, 0}, {0.55f, 0.4f, 0.55f}, body, PrimitiveType::Capsule);
  Box(scene, visual, "Head", {0, 1.12f, 0}, {0.42f, 0.42f, 0.42f}, head, PrimitiveType::Sphere);
  Box(scene, visual, "Gun", {0.2f, 0.62f, 0.28f}, {0.1f, 0.1f, 0.45f}, gun);
  // Position alone tells the crowds apart: the player's stands between z 0.6 and 2.3, the enemy's
  // at 26 and beyond.
  if (at.z < 5) {  // the player's crowd fires
    // The bullet has no parent, so the bob does not shake it. The phase also spreads the first
    // shots along z: the tenth character's, with phase 6.3, begins 6.3 units ahead of its muzzle.
    SceneObject* bullet = Box(scene, nullptr, "Bullet", at + Vector3(0.2f, 0.62f, 0.6f + phase),
                              {0.16f, 0.16f, 0.16f}, DemoMaterial(e, "Bullet", {1.f, 0.85f, 0.25f}), PrimitiveType::Sphere);
    auto* b = bullet->AddComponent<DemoBullet>();
    b->start = at + Vector3(0.2f, 0.62f, 0.6f);
    auto* trail = bullet->AddComponent<TrailRenderer>();
    // At 14 units per second a quarter of a second leaves a trail about 3.5 units long.
    trail->time = 0.25f;
    trail->width = 0.12f;
    trail->startColor = {1.f, 0.92f, 0.55f, 0.9f};
    trail->endColor = {1.f, 0.55f, 0.15f, 0.f};
  }
}

void Gate(Scene& scene, float x, float z, int factor, Color color) {
  Engine& e = scene.engine();
  SceneObject* gate = scene.CreateObject("Gate x" + std::to_string(factor));
  gate->transform().SetPosition({x, 0, z});
  // The factor is part of the name, so each gate keeps its own colour while both share the post
  // material.
  Material* glass = DemoMaterial(e, "Gate" + std::to_string(factor), color, true, 0.6f);
  Material* post = DemoMaterial(e, "GatePost", {0.95f, 0.96f, 1.f});
  Box(scene, gate, "Panel", {0, 1.5f, 0}, {3.4f, 3.f, 0.25f}, glass);
  Box(scene, gate, "PostL", {-1.8f, 1.6f, 0}, {0.22f, 3.2f, 0.35f}, post);
  Box(scene, gate, "PostR", {1.8f, 1.6f, 0}, {0.22f, 3.2f, 0.35f}, post);
  SceneObject* label = scene.CreateObject("Label", gate);
  // The panel's near face is at -0.125, so the label floats just in front of the glass on the
  // camera's side.
  label->transform().SetLocalPosition({0, 1.7f, -0.2f});
  auto* text = label->AddComponent<TextLabel>("x" + std::to_string(factor), 1.3f);
  text->faceCamera = false;
  text->outlineWidth = 0.08f;
}

}  // namespace

void BuildRenderDemo(Scene& scene) {
  Engine& e = scene.engine();

  SceneObject* cam = scene.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 7.5f, -7.5f});
  cam->transform().LookAt({0, 0.5f, 8});
  cam->AddComponent<Camera>()->fieldOfView = 60;
  cam->AddComponent<DemoHud>();

  SceneObject* sun = scene.CreateObject("Sun");
  sun->transform().SetRotation(math::LookRotation(glm::normalize(Vector3(0.35f, -0.9f, 0.45f))));
  sun->AddComponent<Light>();

  // Grass, the track and its rails.
  Box(scene, nullptr, "Grass", {0, -0.02f, 40}, {30, 1, 30}, DemoMaterial(e, "Grass", {0.45f, 0.74f, 0.40f}, false, 0.05f),
      PrimitiveType::Plane);
  // The box is 0.2 thick and centred at -0.1, which puts its top at 0, where the characters stand.
  // The grass lies 0.02 lower, so the two surfaces do not flicker through each other.
  Box(scene, nullptr, "Track", {0, -0.1f, 30}, {8, 0.2f, 90}, DemoMaterial(e, "Track", {0.72f, 0.74f, 0.80f}, false, 0.1f));
  Material* rail = DemoMaterial(e, "Rail", {0.36f, 0.55f, 0.95f});
  Box(scene, nullptr, "RailL", {-4.1f, 0.12f, 30}, {0.25f, 0.3f, 90}, rail);
  Box(scene, nullptr, "RailR", {4.1f, 0.12f, 30}, {0.25f, 0.3f, 90}, rail);

  // The player's crowd, and a waiting enemy crowd past the wall.
  Material* blue = DemoMaterial(e, "Player", {0.22f, 0.52f, 0.98f}, false, 0.5f);
  Material* red = DemoMaterial(e, "Enemy", {0.96f, 0.32f, 0.30f}, false, 0.5f);
  Material* skin = DemoMaterial(e, "Head", {1.f, 0.86f, 0.72f});
  Material* gun = DemoMaterial(e, "Gun", {0.18f, 0.19f, 0.24f}, false, 0.7f);
  // Offsets from (0, 2) on the ground; the second number is used as z.
  const Vector2 crowd[] = {{0, 0}, {-0.8f, 0.3f}, {0.8f, 0.2f}, {-0.4f, -0.7f}, {0.45f, -0.75f}, {-1.3f, -0.5f},
                           {1.3f, -0.4f}, {0, -1.4f}, {-0.9f, -1.3f}, {0.9f, -1.35f}};
  for (size_t i = 0; i < std::size(crowd); ++i)
    Character(scene, {crowd[i].x, 0, 2 + crowd[i].y}, blue, skin, gun, static_cast<float>(i) * 0.7f);
  // Two rows of four: i = 5 is column 1 of row 1, at x -0.7 and z 27.2.
  for (int i = 0; i < 8; ++i)
    Character(scene, {-2.1f + static_cast<float>(i % 4) * 1.4f, 0, 26 + static_cast<float>(i / 4) * 1.2f}, red, skin,
              gun, static_cast<float>(i));

  // Each gate reaches 1.91 to either side of its centre, so the pair fits the 8 wide track with a
  // gap of 0.18 between the inner posts.
  Gate(scene, -2, 10, 2, {0.25f, 0.62f, 1.f, 0.38f});
  Gate(scene, 2, 10, 3, {0.30f, 0.92f, 0.45f, 0.38f});

  // The wall and its hit counter.
  SceneObject* wall = Box(scene, nullptr, "Wall", {0, 1.25f, kWallZ}, {7.6f, 2.5f, 0.8f},
                          DemoMaterial(e, "Wall", {0.98f, 0.58f, 0.22f}, false, 0.2f));
  // Kept apart from the wall object, whose uneven scale would stretch a child's text. It sits 0.05
  // in front of the near face.
  SceneObject* counter = scene.CreateObject("Counter");
  counter->transform().SetPosition({0, 1.3f, kWallZ - 0.45f});
  auto* count = counter->AddComponent<TextLabel>("25", 1.6f);
  count->faceCamera = false;
  count->outlineWidth = 0.08f;
  (void)wall;

  // Sparks where the bullets strike the wall, and confetti behind it.
  SceneObject* sparks = scene.CreateObject("Sparks");
  sparks->transform().SetPosition({0, 0.7f, kWallZ - 0.6f});
  // The emitter's up axis (its cone) points back at the crowd and a little upwards.
  sparks->transform().SetRotation(
      math::LookRotation(glm::normalize(Vector3(0, 1, 0.4f)), glm::normalize(Vector3(0, 0.4f, -1))));
  auto* ps = sparks->AddComponent<ParticleSystem>();
  // A steady stream, not tied to bullets arriving; with lives of 0.3 to 0.7 seconds about 20
  // sparks are alive at a time.
  ps->rateOverTime = 40;
  ps->shapeAngle = 40;
  ps->shapeRadius = 1.2f;
  ps->startSpeed = {3, 6};
  ps->startLifetime = {0.3f, 0.7f};
  ps->startSize = {0.12f, 0.28f};
  ps->startPalette = {{1.f, 0.95f, 0.6f}, {1.f, 0.7f, 0.25f}, {1.f, 1.f, 1.f}};
  ps->gravityModifier = 1;
  ps->simulationSpace = SimulationSpace::World;
  ps->sizeOverLifetime = {1, 0.2f};
  ps->colorAtDeath = {1, 1, 1, 0};

  SceneObject* confetti = scene.CreateObject("Confetti");
  confetti->transform().SetPosition({0, 0.3f, 24});
  auto* cf = confetti->AddComponent<ParticleSystem>();
  // No steady stream: the pieces come from the burst of 40 at time 0.
  cf->rateOverTime = 0;
  cf->bursts = {{0, 40}};
  cf->duration = 1.2f;
  cf->shapeAngle = 30;
  cf->startSpeed = {6, 10};
  cf->startLifetime = {1.2f, 1.8f};
  cf->startSize = {0.15f, 0.25f};
  cf->startPalette = {{1.f, 0.3f, 0.4f}, {0.3f, 0.7f, 1.f}, {1.f, 0.85f, 0.2f}, {0.4f, 0.9f, 0.5f}, {0.8f, 0.4f, 1.f}};
  cf->gravityModifier = 0.8f;
  cf->drag = 0.6f;
  cf->simulationSpace = SimulationSpace::World;
  cf->colorAtDeath = {1, 1, 1, 0};
}
