/*
 * Assembles small playable scenes on top of a scripted game world, so that a test can step frames
 * and check what happened. The constructor sets up layers, shared reference assets and clone
 * templates; the Make helpers then place objects that use them. Crowds, level, members and pools
 * are tied together through those reference assets, not by direct pointers. Tuning fields are read
 * when an object or clone is built, so a test changes them first, then makes pools and crowds,
 * then steps.
 */
#pragma once
// A combat test world built in code: a player crowd with a member pool, bullet and impact-effect
// pools, and helpers for gates, walls, obstacles and an enemy crowd. Layers as the game's content
// sets them: bullets touch neither bullets nor members nor the crowd's own collider.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/TextLabel.h"
#include "game/combat/Bullet.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/References.h"
#include "tests/support/GameWorld.h"

namespace combat_test {

using engine::Vector3;

// Each value is a layer index into the table of 32 that the constructor fills. Gates, walls and
// obstacles use kTrack, the layer that both bullets and the crowd's own collider touch.
enum Layer { kDefault = 0, kMember = 1, kBullet = 2, kCrowd = 3, kTrack = 4 };

// Counts what the crowd's wired events raise.
struct Counters {
  // Counts reports, not crowds: a repeated death report in an already empty crowd raises it again,
  // so it can pass 1.
  int playerLost = 0;
  int enemyLost = 0;
  int endTriggers = 0;
};

class CombatWorld {
 public:
  explicit CombatWorld(float dt = 1.f / 60.f) : world_(dt) {
    // The physics step equals the frame length given to the world, so a test at 30 fps also
    // simulates at 30 steps per second.
    engine().time().fixedDeltaTime = dt;
    engine::PhysicsWorld& physics = engine().Get<engine::PhysicsWorld>();
    physics.SetGravity({0, -9.81f, 0});
    for (int l = 0; l < 32; ++l) {
      // Of the 32 layers, only 0 and 4 give true. With l = 1 the result is false, so shots leaving
      // the middle of a crowd pass through its members.
      physics.SetLayersTouch(kBullet, l, l == kDefault || l == kTrack);
      physics.SetLayersTouch(kCrowd, l, l == kTrack);
    }
    // Contact between members is what spreads a crowd into a blob; without it clones spawned near
    // the centre would stay on top of each other.
    physics.SetLayersTouch(kMember, kMember, true);
    auto& assets = engine().assets();
    playerRef = assets.Create<CrowdReference>("PlayerCrowd");
    enemyRef = assets.Create<CrowdReference>("EnemyCrowd");
    bulletPoolRef = assets.Create<PoolRef>("BulletPool");
    fxPoolRef = assets.Create<PoolRef>("FXPool");
    assets.EnableAll();

    auto& templates = engine().templates();
    fxTemplate = templates.Add(std::make_unique<engine::CodeTemplate>("Impact", [](engine::SceneObject&) {}));
    // The builder captures this and reads bulletSpeed and bulletKind when a clone is built, not
    // here. Set both before MakePools, which asks for preloaded clones, and keep the world at one
    // address.
    bulletTemplate = templates.Add(std::make_unique<engine::CodeTemplate>("Bullet", [this](engine::SceneObject& root) {
      auto* body = root.AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      root.SetLayer(kBullet);
      root.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
      auto* bullet = root.AddComponent<Bullet>();
      bullet->speed = bulletSpeed;
      bullet->poolRef = bulletPoolRef;
      bullet->FXPoolRef = fxPoolRef;
      bullet->collisionType = bulletKind;
      bullet->bounceForce = 100;
      bullet->disapearTime = 0.5f;
      bullet->disapearDelay = 0.5f;
    }));
    // Enemy members share the same body, so only the crowd reference is set here; MakeMemberBody
    // has already added the agent that is looked up.
    memberTemplate = templates.Add(std::make_unique<engine::CodeTemplate>("Member", [this](engine::SceneObject& root) {
      MakeMemberBody(root);
      auto* agent = root.GetComponent<CrowdAgent>();
      agent->crowdRef = playerRef;
    }));
  }

  engine::Engine& engine() { return world_.engine(); }
  testing_support::GameWorld& world() { return world_; }
  engine::ScriptedInput& pointer() { return world_.pointer(); }
  void Step(int frames = 1) { world_.Step(frames); }
  void StepSeconds(double s) { world_.StepSeconds(s); }
  double now() { return engine().time().time; }

  // The pools of bullets and effects: bounded, handing out the oldest clone when full.
  void MakePools(int capacity = 256) {
    // The minimum keeps the preload within the bound: capacity 3 preloads 3 bullets and 3 effects,
    // 256 preloads 16 and 4.
    bulletPool = MakePool("Bullets", bulletTemplate, std::min(16, capacity), capacity, bulletPoolRef);
    fxPool = MakePool("Effects", fxTemplate, std::min(4, capacity), capacity, fxPoolRef);
  }

  // The player's crowd at `position`, with `members` members.
  Crowd* MakeCrowd(int members, const Vector3& position = {0, 0, 0}) {
    // Built as content builds it: every field set before any creation call runs.
    engine::SceneObject* o = Begin("Crowd", position);
    o->SetLayer(kCrowd);
    o->AddComponent<engine::ObjectPool>(memberTemplate, 0, 0);
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    trigger->SetSize({1, 1, 1});
    trigger->SetIsTrigger(true);
    Crowd* crowd = o->AddComponent<Crowd>();
    crowd->crowdRef = playerRef;
    crowd->sensitivity = sensitivity;
    crowd->xLimit = xLimit;
    crowd->crowdSpeed = crowdSpeed;
    crowd->hapticDelay = hapticDelay;
    crowd->nbStartAgent = members;
    crowd->onLose.AddListener([this] { ++counters.playerLost; });
    // The starting members are spawned by the creation calls that run here, so callers can read
    // SpawnedAgents as soon as they have the crowd.
    engine().FinishConstruction(*o);
    return crowd;
  }

  // An enemy crowd of `members` members standing in a row across the track at `position`.
  EnemyCrowd* MakeEnemyCrowd(int members, const Vector3& position) {
    engine::SceneObject* o = Begin("Enemies", position);
    std::vector<CrowdAgent*> agents;
    for (int i = 0; i < members; ++i) {
      engine::SceneObject* m = world_.Create("Enemy" + std::to_string(i), o);
      // Centres the row on the crowd: 9 members run from -3.2 to 3.2, 2 stand at -0.4 and 0.4, and
      // a single one at 0.
      m->transform().SetLocalPosition({(i - (members - 1) * 0.5f) * 0.8f, 0, 0});
      // A half turn makes them face back down the track, toward the arriving player.
      m->transform().SetLocalRotation(engine::math::FromEuler({0, 180, 0}));
      agents.push_back(MakeMemberBody(*m));
      agents.back()->crowdRef = enemyRef;
    }
    auto* crowd = o->AddComponent<EnemyCrowd>();
    crowd->crowdRef = enemyRef;
    // The list must be filled before FinishConstruction, when the crowd checks its entries. It
    // keeps row order, so index 0 is the member with the lowest x.
    for (CrowdAgent* a : agents) crowd->spawnedAgents.emplace_back(a);
    crowd->onLose.AddListener([this] { ++counters.enemyLost; });
    engine().FinishConstruction(*o);
    return crowd;
  }

  Level* MakeLevel() {
    engine::SceneObject* o = Begin("Level", {0, 0, 0});
    auto* level = o->AddComponent<Level>();
    // The level gets the reference assets, not the crowds, so this helper needs no crowd as an
    // argument.
    level->playerCrowd = playerRef;
    level->enemyCrowd = enemyRef;
    engine().FinishConstruction(*o);
    return level;
  }

  Multiplier* MakeGate(int amount, const Vector3& position) {
    engine::SceneObject* o = Begin("Gate x" + std::to_string(amount), position);
    o->SetLayer(kTrack);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({2, 2, 0.2f});
    box->SetIsTrigger(true);
    auto* gate = o->AddComponent<Multiplier>();
    gate->multiplyAmount = amount;
    engine().FinishConstruction(*o);
    return gate;
  }

  // A wall with `pieces` kinematic pieces and the collider that takes the hits.
  DestructibleWall* MakeWall(int health, const Vector3& position, int pieces = 4) {
    engine::SceneObject* o = Begin("Wall", position);
    o->SetLayer(kTrack);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({6, 2, 0.5f});
    o->AddComponent<engine::ImpulseSource>();
    engine::SceneObject* fractured = world_.Create("Pieces", o);
    for (int i = 0; i < pieces; ++i) {
      engine::SceneObject* p = world_.Create("Piece" + std::to_string(i), fractured);
      // Laid out for four pieces, at -2.25, -0.75, 0.75 and 2.25 across the 6-unit wall. Other
      // counts still start at -2.25 and are not centred again.
      p->transform().SetLocalPosition({-2.25f + 1.5f * i, 0, 0});
      p->AddComponent<engine::BoxCollider>()->SetSize({1.f, 2, 0.5f});
      // Kinematic bodies are not moved by gravity or contacts, so the pieces hold their place in
      // the standing wall.
      p->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    }
    auto* label = world_.Create("Counter", o)->AddComponent<engine::TextLabel>();
    auto* wall = o->AddComponent<DestructibleWall>();
    wall->healthText.Reset(label);
    wall->maxHealth = health;
    wall->fracturedWall.Reset(fractured);
    wall->ejectionForce = 300;
    engine().FinishConstruction(*o);
    return wall;
  }

  engine::SceneObject* MakeObstacle(const Vector3& position, const Vector3& size = {0.6f, 2, 0.6f}) {
    engine::SceneObject* o = world_.Create("Obstacle");
    o->SetLayer(kTrack);
    o->transform().SetPosition(position);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    o->AddComponent<Obstacle>();
    return o;
  }

  // Pointer helpers in screen pixels (the scripted screen is 540 x 960).
  void Press(float x) { pointer().Press({x, 480}); }
  // Takes an absolute position, not a distance: after Press(100), a drag of 270 pixels is
  // DragTo(370). Step once between the two, because the press frame yields no movement.
  void DragTo(float x) { pointer().MoveTo({x, 480}); }
  void Release() { pointer().Release(); }

  // Settings that the next MakeCrowd or bullet clone takes.
  float sensitivity = 60;
  // Reach on either side of x 0, applied to the outermost member and not to the crowd's centre.
  float xLimit = 3;
  float crowdSpeed = 5;
  float hapticDelay = 0.2f;
  // In units per second: 30 at 60 fps is half a unit a frame, while 400 is more than 6.
  float bulletSpeed = 30;
  // Read by MakeMemberBody, so it applies to members of both sides built after it is set; 0 fires
  // every frame.
  float shootingCooldown = 0.25f;
  CollisionType bulletKind = CollisionType::DestroyAndFX;

  CrowdReference* playerRef = nullptr;
  CrowdReference* enemyRef = nullptr;
  PoolRef* bulletPoolRef = nullptr;
  PoolRef* fxPoolRef = nullptr;
  engine::Template* memberTemplate = nullptr;
  engine::Template* bulletTemplate = nullptr;
  engine::Template* fxTemplate = nullptr;
  // Both pools stay null until MakePools has run.
  engine::ObjectPool* bulletPool = nullptr;
  engine::ObjectPool* fxPool = nullptr;
  Counters counters;

 private:
  // Leaves the object under construction so its fields can be set first; every caller must end
  // with FinishConstruction.
  engine::SceneObject* Begin(const std::string& name, const Vector3& position) {
    engine::SceneObject* o = engine().activeScene().CreateObject(name, nullptr, /*constructing=*/true);
    o->transform().SetPosition(position);
    return o;
  }
  engine::ObjectPool* MakePool(const std::string& name, engine::Template* t, int preload, int capacity, PoolRef* ref) {
    engine::SceneObject* o = Begin(name, {0, 0, 0});
    auto* pool = o->AddComponent<engine::ObjectPool>(t, preload, capacity, true);
    auto* subscriber = o->AddComponent<PoolRefSubscriber>();
    // The subscriber links this pool to the reference asset, through which members and bullets
    // reach it.
    subscriber->pool.Reset(pool);
    subscriber->poolRef = ref;
    engine().FinishConstruction(*o);
    return pool;
  }

  // The body, collider, muzzle and agent of one member (player or enemy).
  CrowdAgent* MakeMemberBody(engine::SceneObject& root) {
    auto* body = root.AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetDrag(8);
    // Members slide only in the ground plane and pushes cannot tip them over; the drag above damps
    // the speed a push leaves.
    body->SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
    auto* capsule = root.AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(1);
    capsule->SetCenter({0, 0.5f, 0});
    root.SetLayer(kMember);
    root.AddComponent<engine::ImpulseSource>();
    engine::SceneObject* muzzle = engine().CreateObject("Muzzle", &root);
    // The muzzle lies 0.4 ahead, so a bullet of radius 0.1 starts at 0.3, just clear of the
    // capsule's 0.25.
    muzzle->transform().SetLocalPosition({0, 0.5f, 0.4f});
    auto* agent = root.AddComponent<CrowdAgent>();
    agent->shootingCooldown = shootingCooldown;
    agent->bulletSpawnPos.Reset(muzzle);
    agent->bulletPoolRef = bulletPoolRef;
    return agent;
  }

  // Declared last and so destroyed first: the counters and settings that listeners and templates
  // reach through this still exist while the engine shuts down.
  testing_support::GameWorld world_;
};

}  // namespace combat_test
