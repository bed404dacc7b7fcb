/*
 * Forwards a component's scene and routine requests to its owner and the engine, applies enable
 * changes at once on an active owner, and logs what hooks throw.
 */
#include "engine/core/Component.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Otherwise only the flag changes, and no enable or disable call is made from here.
  if (!owner_ || !owner_->activeInHierarchy() || !owner_->wasActive_) return;
  if (enabled) {
    // A doomed component may still be disabled, but not enabled.
    if (!doomed()) owner_->EnableComponentNow(*this);
  } else {
    owner_->DisableComponentNow(*this);
  }
}

RoutineId Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { engine().StopRoutine(*this, id); }
void Component::StopAllRoutines() { engine().StopRoutines(*this); }

namespace detail {
void ReportHookError(Component* c, const char* hook) {
  const std::string where = c ? c->gameObject().name() : std::string("?");
  try {
    // Rethrows the exception in flight to learn its type, so call this only inside a catch block,
    // as Guard does.
    throw;
  } catch (const std::exception& e) {
    Log::ErrorF("{} (in {} of \"{}\")", e.what(), hook, where);
  } catch (...) {
    Log::ErrorF("an unknown error (in {} of \"{}\")", hook, where);
  }
}
}  // namespace detail

}  // namespace engine
