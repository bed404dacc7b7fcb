/*
 * Each component, on creation, hands its link to a shared asset if one is set.
 */
#include "game/combat/References.h"

#include "engine/ui/Graphic.h"
#include "game/combat/Crowd.h"

void PoolRefSubscriber::OnCreate() {
  if (poolRef) poolRef->pool = pool;
}

void SceneObjectReferenceSubscriber::OnCreate() {
  if (reference) reference->sceneObject.Reset(&gameObject());
}
