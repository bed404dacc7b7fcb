#pragma once
// Shared by the physics module's sources only: the Bullet side of a scene object, and conversions.
// Includes Bullet; never include it from a public header.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace engine::physics_detail {

enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };

// What a Bullet object's user index says its user pointer is. User index 2 is its place in the
// world's list of moving bodies, user index 3 its place in the broadphase's list of its layer.
enum ObjectRole : int { kRoleMain = 1, kRoleTrigger = 2 };

// The physics state of one scene object: the Bullet object of its body and solid colliders
// ("main"), the lists of its enabled components, and what was last synced with its transform.
// Kept while any of its physics components exists, so pooled objects reuse their Bullet objects.
struct alignas(64) Actor {
  // What every step reads of every live object comes first, so a walk over the live list reads one
  // cache line of each: a crowd's flying bullets are thousands of them.
  SceneObject* object = nullptr;
  int flight = -1;    // its slot in the world's packed flight states while it flies packed, or -1
  std::uint32_t seenChange = 0;  // transform change count after the last sync
  int seenLayer = 0;  // the object's layer() when last built
  int layer = 0;      // used for filtering (0 when the object's layer is out of range)
  Motion motion = Motion::Static;         // of main
  bool dirty = true;      // rebuild at the next step
  bool mainInWorld = false;
  // Out of Bullet while nothing it may touch is near: the world moves it and tests its triggers
  // itself (see PhysicsWorld.cpp, "Free flight").
  bool flying = false;
  bool mayFly = false;  // this step, by everything but what is near it
  // While it flies packed: how many more steps along its velocity are known to be clear of every
  // box it may touch, as long as the boxes of those layers keep the count `clearChanges`.
  std::uint8_t clearSteps = 0;
  Vector3 lastPosition{0};
  std::uint32_t clearChanges = 0;

  Rigidbody* body = nullptr;           // enabled body, or null
  std::vector<Collider*> colliders;    // enabled colliders, in the order they were enabled
  std::vector<Collider*> solids;       // the main object's shapes (compound child order)
  std::unique_ptr<btRigidBody> main;
  std::unique_ptr<btCompoundShape> compound;
  btTransform offset = btTransform::getIdentity();  // from the object's placement to main's
  Motion triggerMotion = Motion::Static;  // of its trigger objects
  int refs = 0;              // physics components on the object that have ever been enabled
  bool movedByCode = false;  // a static object that code moved: kinematic from then on
  int flightId = 0;  // its broadphase id before it took off, kept for when it lands
  bool inertiaDue = false;  // resized while packed: its inertia is applied when it is unpacked
  int partners = 0;  // pairs with dynamic bodies of its own layer it is tested against (a budget)
  int liveIndex = -1;     // in the world's list of objects to sync, or -1
  bool teleport = false;  // the next push places kinematic bodies without deriving a velocity
  btVector3 unitInertia{0, 0, 0};  // inertia of the shape at mass 1
  Vector3 seenScale{1};
  Quaternion lastRotation{1, 0, 0, 0};
};

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine::physics_detail
