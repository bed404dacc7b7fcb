/*
 * Describes the physics components and the layer asset to the type registry, pairing each property
 * name with its getter, setter and, where values have limits, a check. Constraints get their own
 * pair of JSON functions. The layer asset's check and its run-time use share one name lookup:
 * loading reports names that do not resolve, and enabling the asset then turns the resolved ones
 * into the physics world's touch matrix.
 */
#include "engine/physics/PhysicsTypes.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/content/ContentError.h"
#include "engine/content/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Linear, case-sensitive search; with a repeated name the first position wins.
int PhysicsLayers::Find(const std::string& name) const {
  const auto it = std::find(layers.begin(), layers.end(), name);
  return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

// Resets the whole matrix before clearing the ignored pairs, since a pair switched off by an
// earlier asset or call would otherwise stay off. Each SetLayersTouch call also marks the world's
// live objects for a rebuild, so this suits start-up rather than every frame.
void PhysicsLayers::ApplyTo(PhysicsWorld& world) const {
  // SetLayersTouch writes both directions, so half the matrix is enough; b starts at a to include
  // each layer against itself.
  for (int a = 0; a < PhysicsWorld::kLayerCount; ++a)
    for (int b = a; b < PhysicsWorld::kLayerCount; ++b) world.SetLayersTouch(a, b, true);
  for (const PhysicsLayerPair& p : ignore) {
    const int a = Find(p.a), b = Find(p.b);
    if (a >= 0 && b >= 0) world.SetLayersTouch(a, b, false);  // names were checked at load
  }
}

// Does nothing without an engine, as there is then no world to set.
void PhysicsLayers::OnEnable() {
  if (engine()) ApplyTo(engine()->Get<PhysicsWorld>());
}

namespace {

// Constraints read as one name or a list of names, combined: "FreezeRotation" or
// ["FreezePositionY", "FreezeRotation"].
const std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// Gathers the flags in a local value and writes `dst` only when every item decoded, so a failed
// read leaves the old constraints alone. An empty list succeeds and gives None.
bool DecodeConstraints(const json& j, void* dst, DecodeContext& ctx) {
  std::vector<std::string> names;
  for (const auto& [n, _] : kConstraintNames) names.emplace_back(n);
  auto one = [&](const json& item, RigidbodyConstraints& into) {
    if (item.is_string())
      for (const auto& [n, v] : kConstraintNames)
        if (item.get<std::string>() == n) {
          into = into | v;
          return true;
        }
    // An item that is not a string is shown as its JSON text, and gets no spelling suggestion.
    const std::string text = item.is_string() ? item.get<std::string>() : item.dump();
    ctx.Error(fmt::format("\"{}\" is not a constraint{}; constraints are a name or a list of names", text,
                          item.is_string() ? DidYouMean(text, names) : std::string()));
    return false;
  };
  RigidbodyConstraints c = RigidbodyConstraints::None;
  bool ok = true;
  if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      auto s = ctx.Push(i);
      // `&=` does not short-circuit, so later items are still decoded and each bad one reports its
      // own error.
      ok &= one(j[i], c);
    }
  } else {
    ok = one(j, c);
  }
  if (ok) *static_cast<RigidbodyConstraints*>(dst) = c;
  return ok;
}

// Writes a list even for one flag, and an empty list for None; DecodeConstraints reads both back.
json EncodeConstraints(const void* src, const TypeRegistry&) {
  const auto c = *static_cast<const RigidbodyConstraints*>(src);
  json out = json::array();
  for (const auto& [n, v] : kConstraintNames) {
    const auto bits = static_cast<std::uint8_t>(v);
    // A single bit has nothing left after `bits & (bits - 1)`: 4 & 3 is 0, while 6 & 5 is 4, so
    // combined names are skipped and their axes listed instead.
    if (bits && (bits & (bits - 1)) == 0 && Has(c, v)) out.push_back(n);  // single axes only
  }
  return out;
}

// Returns the complaint, or no text when the value passes. Infinity would pass the comparison
// alone, hence the finiteness test.
std::string Positive(float v) {
  return std::isfinite(v) && v > 0 ? std::string() : fmt::format("must be more than zero, got {}", v);
}
// Zero is valid here: a drag of 0 becomes a damping of 1 - exp(0) = 0.
std::string NotNegative(float v) {
  return std::isfinite(v) && v >= 0 ? std::string() : fmt::format("must be zero or more, got {}", v);
}

}  // namespace

void RegisterPhysicsTypes(TypeRegistry& r) {
  r.CustomValue(typeid(RigidbodyConstraints), "RigidbodyConstraints", DecodeConstraints, EncodeConstraints);

  r.Component<Rigidbody>("Rigidbody")
      .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass, Positive)
      .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag, NotNegative)
      .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag, NotNegative)
      .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
      .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
      .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
      .Method("WakeUp", &Rigidbody::WakeUp);

  r.Component<Collider>("Collider")
      .Property("center", &Collider::center, &Collider::SetCenter)
      .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
  r.Component<BoxCollider, Collider>("BoxCollider")
      .Property("size", &BoxCollider::size, &BoxCollider::SetSize, [](const Vector3& s) {
        for (int i = 0; i < 3; ++i)
          if (!(std::isfinite(s[i]) && s[i] > 0)) return fmt::format("each size must be more than zero, got [{}, {}, {}]", s.x, s.y, s.z);
        return std::string();
      });
  r.Component<SphereCollider, Collider>("SphereCollider")
      .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius, Positive);
  // Height includes the round ends: at scale 1, radius 0.25 and height 1 leave a cylinder of 0.5.
  // A height under twice the radius leaves none, so 0 is allowed and gives a sphere.
  r.Component<CapsuleCollider, Collider>("CapsuleCollider")
      .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius, Positive)
      .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight, NotNegative)
      .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection, [](int axis) {
        // The shape builder indexes the scale vector with this number, so it must stay within 0 to
        // 2.
        return axis >= 0 && axis <= 2 ? std::string()
                                      : fmt::format("must be 0 (x), 1 (y) or 2 (z), got {}", axis);
      });

  r.Struct<PhysicsLayerPair>("PhysicsLayerPair").Field("a", &PhysicsLayerPair::a).Field("b", &PhysicsLayerPair::b);
  r.Asset<PhysicsLayers>("PhysicsLayers")
      .Field("layers", &PhysicsLayers::layers)
      .Field("ignore", &PhysicsLayers::ignore)
      .Validate([](PhysicsLayers& l, DecodeContext& ctx) {
        const std::string at = ctx.pointer;
        // A layer's position becomes a bit in a mask, which bounds how many there can be.
        if (l.layers.size() > static_cast<size_t>(PhysicsWorld::kLayerCount))
          ctx.errors.Add(ctx.file, at + "/layers",
                         fmt::format("at most {} layers, got {}", PhysicsWorld::kLayerCount, l.layers.size()));
        std::set<std::string> seen;
        for (size_t i = 0; i < l.layers.size(); ++i) {
          // Testing for empty first keeps blank names out of `seen`, so each is reported as
          // missing rather than repeated. For A, B, A the error lands on index 2, whose number
          // Find could never return.
          if (l.layers[i].empty() || !seen.insert(l.layers[i]).second)
            ctx.errors.Add(ctx.file, fmt::format("{}/layers/{}", at, i),
                           l.layers[i].empty() ? std::string("a layer needs a name")
                                               : fmt::format("layer \"{}\" is named twice", l.layers[i]));
        }
        // Both names of a pair are checked, so one entry can give two errors. Naming the same
        // layer twice is valid and stops its objects touching each other.
        for (size_t i = 0; i < l.ignore.size(); ++i)
          for (const auto& [key, name] : {std::pair{"a", &l.ignore[i].a}, std::pair{"b", &l.ignore[i].b}})
            if (l.Find(*name) < 0)
              ctx.errors.Add(ctx.file, fmt::format("{}/ignore/{}/{}", at, i, key),
                             fmt::format("no layer named \"{}\"{}", *name, DidYouMean(*name, l.layers)));
      });
}

}  // namespace engine
