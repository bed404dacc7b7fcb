#pragma once
// The physics module's types for content: Rigidbody, the box, sphere and capsule colliders, and
// the PhysicsLayers asset that names the layers and says which of them never touch.
//
//   {"type": "Rigidbody", "mass": 1, "drag": 0, "angularDrag": 0.05, "useGravity": true,
//    "isKinematic": false, "constraints": ["FreezePositionY", "FreezeRotation"]}
//   {"type": "CapsuleCollider", "center": [0, 0.5, 0], "radius": 0.25, "height": 1, "direction": 2,
//    "isTrigger": false}
//   {"type": "PhysicsLayers", "name": "Layers",
//    "layers": ["Default", "Members", "Bullets", "Walls"],
//    "ignore": [{"a": "Bullets", "b": "Bullets"}, {"a": "Bullets", "b": "Members"}]}
//
// A collider's layer is its object's "layer" (a number, 0 to 31) in the scene or template file;
// the PhysicsLayers asset names those numbers (the position in "layers") and lists the pairs that
// never touch; every other pair touches. The asset applies itself to the physics world when the
// engine enables its data assets, before the first scene loads; a game holds one.
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"

namespace engine {

class PhysicsWorld;
class TypeRegistry;

struct PhysicsLayerPair {
  std::string a;
  std::string b;
};

class PhysicsLayers : public DataAsset {
 public:
  std::vector<std::string> layers;      // names; a name's position is its layer number
  std::vector<PhysicsLayerPair> ignore;  // pairs of named layers that never touch

  // The layer number of a name, or -1.
  int Find(const std::string& name) const;
  // Sets the world's matrix: every pair of layers touches except those in `ignore`.
  void ApplyTo(PhysicsWorld& world) const;
  void OnEnable() override;
};

void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace engine
