#include "game/combat/CombatTypes.h"

#include "game/combat/Bullet.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/References.h"

void RegisterCombatTypes(engine::TypeRegistry& r) {
  RegisterReferenceTypes(r);
  Crowd::Register(r);
  CrowdAgent::Register(r);
  Bullet::Register(r);
  Multiplier::Register(r);
  DestructibleWall::Register(r);
  Level::Register(r);
  EndPhaseTrigger::Register(r);
}
