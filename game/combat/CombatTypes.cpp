// Every combat type content can name.
#include "game/combat/CombatTypes.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Bullet.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/CrowdCounter.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/References.h"
#include "game/combat/RunHud.h"
#include "game/framework/ScriptableEvent.h"

#include <utility>

#include <fmt/format.h>

// ---------------------------------------------------------------------------------------------
// Content rules: a level that could not be played through.

namespace {

// Gives an object's name in quotes for a message, or the bare word none for a null one, so the
// checks can print a reference that was left empty without testing it first.
std::string NameOf(const engine::Object* o) { return o ? "\"" + o->name() + "\"" : std::string("none"); }

// The sameness test runs only when both crowds are set. Two empty fields also compare equal, and
// would otherwise be reported as one shared crowd rather than as missing.
void CheckLevel(Level& level, engine::DecodeContext& ctx) {
  if (!level.playerCrowd || !level.enemyCrowd)
    ctx.Error("a level needs both playerCrowd and enemyCrowd: its duel has two sides");
  else if (level.playerCrowd == level.enemyCrowd)
    ctx.Error(fmt::format("playerCrowd and enemyCrowd are both {}: the duel needs two crowds", NameOf(level.playerCrowd)));
}

// A member that reports its death to another crowd never leaves this one's list, so this crowd
// could never lose.
void CheckEnemyCrowd(EnemyCrowd& crowd, engine::DecodeContext& ctx) {
  // Held in a named local so that the path step lasts for the whole function; the errors below are
  // then reported under spawnedAgents.
  auto at = ctx.Push("spawnedAgents");
  if (crowd.spawnedAgents.empty()) {
    ctx.Error("an enemy crowd needs members: with none, the duel could never be won");
    return;
  }
  for (size_t i = 0; i < crowd.spawnedAgents.size(); ++i) {
    const CrowdAgent* member = crowd.spawnedAgents[i].get();
    // References are compared by identity, not by name: two different reference assets with the
    // same name still count as a mismatch. Empty entries are passed over, and a member without a
    // reference matches a crowd without one.
    if (!member || member->crowdRef == crowd.crowdRef) continue;
    // The index is added only for a member at fault, giving spawnedAgents and then, say, 2 for the
    // third member. The loop goes on after an error, so one load reports all the mismatched
    // members.
    auto item = ctx.Push(i);
    ctx.Error(fmt::format("the member \"{}\" has crowdRef {}, not this crowd's {}: its death would not count for "
                          "this crowd, which could then never lose",
                          member->gameObject().name(), NameOf(member->crowdRef), NameOf(crowd.crowdRef)));
  }
}

// Tuning that cannot make a playable crowd.
void CheckCrowd(Crowd& crowd, engine::DecodeContext& ctx) {
  // Both ends are allowed. With 0, Crowd::CreationStep spawns nobody, which suits a crowd whose
  // members are listed in spawnedAgents by the content itself. The upper end is the same cap that
  // SpawnAgent enforces while playing.
  if (crowd.nbStartAgent < 0 || crowd.nbStartAgent > Crowd::kMaxMembers) {
    auto at = ctx.Push("nbStartAgent");
    ctx.Error(fmt::format("nbStartAgent is {}; a crowd starts with 0 to {} members", crowd.nbStartAgent, Crowd::kMaxMembers));
  }
  // Only the first entry spells out std::pair; the type of the whole list is deduced from it, so
  // whichever entry stands first must keep that spelling. Zero is accepted for all four. A
  // negative xLimit would cross the steering limits: with -3 the right edge would be held at -3
  // and the left one at 3. A negative crowdSpeed would walk the crowd backwards, and a negative
  // sensitivity would steer it against the drag.
  for (auto [field, value] : {std::pair{"xLimit", crowd.xLimit}, {"crowdSpeed", crowd.crowdSpeed},
                              {"sensitivity", crowd.sensitivity}, {"hapticDelay", crowd.hapticDelay}})
    if (value < 0) {
      // Pushed inside the loop, so each message is filed under its own field and several bad
      // values are reported together.
      auto at = ctx.Push(field);
      ctx.Error(fmt::format("{} is {}; it cannot be negative", field, value));
    }
}

// A factor past this copies every bullet that many times and grows the crowd to its cap at one
// gate: no level wants that.
void CheckGate(Multiplier& gate, engine::DecodeContext& ctx) {
  // 0 and 1 are accepted although neither adds anything: Crowd::Multiply and Bullet::Multiply both
  // work out the number to add from the factor less one, and a negative result runs no loop. A
  // factor of 0 therefore does not empty a crowd.
  if (gate.multiplyAmount >= 0 && gate.multiplyAmount <= Multiplier::kMaxFactor) return;
  auto at = ctx.Push("multiplyAmount");
  ctx.Error(fmt::format("multiplyAmount is {}; a gate's factor is 0 to {}", gate.multiplyAmount, Multiplier::kMaxFactor));
}

void CheckWall(DestructibleWall& wall, engine::DecodeContext& ctx) {
  // A wall with maxHealth 1 is the weakest one accepted. The early return leaves the path
  // untouched for valid walls.
  if (wall.maxHealth >= 1) return;
  auto at = ctx.Push("maxHealth");
  ctx.Error(fmt::format("maxHealth is {}; a wall that starts at 0 or below never breaks and blocks the track for good",
                        wall.maxHealth));
}

}  // namespace

// Ties the names used in content to C++ types and members. The quoted strings are what content is
// matched against, so a member can be renamed freely in C++ while its string stays, but changing a
// string breaks the content that uses it. A type's chain lists its fields first and ends, where it
// has content rules, with the check from above that applies them.
void RegisterCombatTypes(engine::TypeRegistry& r) {
  // References
  r.Asset<CrowdReference>("CrowdReference").Field("crowd", &CrowdReference::crowd);
  // Reference assets let objects find each other without naming each other: a Crowd sets itself in
  // its CrowdReference at creation, and the follow cameras read it from there. Bullets reach both
  // their own pool and their impact effects through PoolRef, which is why one type serves two of
  // their fields.
  r.Asset<PoolRef>("PoolRef").Field("pool", &PoolRef::pool);
  r.Asset<TextReference>("TextReference").Field("text", &TextReference::text);
  r.Asset<TransformReference>("TransformReference").Field("transform", &TransformReference::transform);
  // The list forms are types of their own with a plural key, so a field that expects a single
  // transform cannot be given a list by mistake.
  r.Asset<TransformListReference>("TransformListReference").Field("transforms", &TransformListReference::transforms);
  r.Asset<SceneObjectReference>("SceneObjectReference").Field("sceneObject", &SceneObjectReference::sceneObject);
  r.Asset<SceneObjectListReference>("SceneObjectListReference")
      .Field("sceneObjects", &SceneObjectListReference::sceneObjects);
  r.Asset<ImageReference>("ImageReference").Field("image", &ImageReference::image);
  // Registered as a component, unlike the assets around it: it sits on a scene object and points
  // at one of those assets.
  r.Component<SceneObjectReferenceSubscriber>("SceneObjectReferenceSubscriber")
      .Field("reference", &SceneObjectReferenceSubscriber::reference);
  // progress is registered through Live, apart from the fields that set the bar up; the same split
  // is used for shown and duelSeconds below.
  r.Component<LevelProgressBar>("LevelProgressBar")
      .Field("crowdRef", &LevelProgressBar::crowdRef)
      .Field("endLine", &LevelProgressBar::endLine)
      .Field("fill", &LevelProgressBar::fill)
      .Live("progress", &LevelProgressBar::progress);
  r.Component<DuelScoreboard>("DuelScoreboard")
      .Field("playerCrowd", &DuelScoreboard::playerCrowd)
      .Field("enemyCrowd", &DuelScoreboard::enemyCrowd)
      .Field("panel", &DuelScoreboard::panel)
      .Field("playerText", &DuelScoreboard::playerText)
      .Field("enemyText", &DuelScoreboard::enemyText)
      .Live("shown", &DuelScoreboard::shown);
  r.Component<PoolRefSubscriber>("PoolRefSubscriber")
      .Field("pool", &PoolRefSubscriber::pool)
      .Field("poolRef", &PoolRefSubscriber::poolRef);

  // Crowd
  r.Component<Crowd>("Crowd")
      .Field("crowdRef", &Crowd::crowdRef)
      .Field("sensitivity", &Crowd::sensitivity)
      .Field("xLimit", &Crowd::xLimit)
      .Field("crowdSpeed", &Crowd::crowdSpeed)
      .Field("spawnedAgents", &Crowd::spawnedAgents)
      .Field("onLose", &Crowd::onLose)
      .Field("hapticDelay", &Crowd::hapticDelay)
      .Field("nbStartAgent", &Crowd::nbStartAgent)
      .Method("Multiply", &Crowd::Multiply)
      .Method("StopShooting", &Crowd::StopShooting)
      .Method("StartShooting", &Crowd::StartShooting)
      .Method("OnInGameEnter", &Crowd::OnInGameEnter)
      .Method("OnInGameExit", &Crowd::OnInGameExit)
      .Method("TriggerWin", &Crowd::TriggerWin)
      .Validate(CheckCrowd);

  // CrowdAgent
  r.Component<CrowdAgent>("CrowdAgent")
      .Field("crowdRef", &CrowdAgent::crowdRef)
      .Field("animator", &CrowdAgent::animator)
      .Field("shootingCooldown", &CrowdAgent::shootingCooldown)
      .Field("bulletSpawnPos", &CrowdAgent::bulletSpawnPos)
      .Field("bulletPoolRef", &CrowdAgent::bulletPoolRef)
      .Field("splashImage", &CrowdAgent::splashImage)
      .Field("visualObject", &CrowdAgent::visualObject)
      .Field("splashFX", &CrowdAgent::splashFX)
      .Field("timeCpt", &CrowdAgent::timeCpt)
      .Field("shootSound", &CrowdAgent::shootSound)
      .Field("deathSound", &CrowdAgent::deathSound)
      .Method("OnInGameEnter", &CrowdAgent::OnInGameEnter)
      .Method("OnInGameExit", &CrowdAgent::OnInGameExit)
      .Method("StartShooting", &CrowdAgent::StartShooting)
      .Method("StopShooting", &CrowdAgent::StopShooting)
      .Method("Die", &CrowdAgent::Die)
      .Method("TriggerAimingAnimation", &CrowdAgent::TriggerAimingAnimation)
      .Method("TriggerDanceAnimation", &CrowdAgent::TriggerDanceAnimation);

  // Bullet
  r.Enum<CollisionType>("CollisionType",
                        {{"DestroyAndFX", CollisionType::DestroyAndFX}, {"Bounce", CollisionType::Bounce}});
  // collisionType is written with the enum names registered just above. The three fields after it
  // matter only for Bounce, since DestroyAndFX does not read them. The spelling of the two
  // disapear keys is part of the content format. The flight, hold and multiply flags are left out
  // on purpose of OnSpawn, which sets them at each use.
  r.Component<Bullet>("Bullet")
      .Field("speed", &Bullet::speed)
      .Field("poolRef", &Bullet::poolRef)
      .Field("FXPoolRef", &Bullet::FXPoolRef)
      .Field("collisionType", &Bullet::collisionType)
      .Field("bounceForce", &Bullet::bounceForce)
      .Field("disapearTime", &Bullet::disapearTime)
      .Field("disapearDelay", &Bullet::disapearDelay)
      .Method("DisableCollider", &Bullet::DisableCollider)
      .Method("Multiply", &Bullet::Multiply)
      .Method("TriggerCanMultiply", &Bullet::TriggerCanMultiply);

  // Multiplier
  r.Component<Multiplier>("Multiplier")
      .Field("multiplyAmount", &Multiplier::multiplyAmount)
      .Field("multiplyAmountText", &Multiplier::multiplyAmountText)
      .Field("multiplierToDisable", &Multiplier::multiplierToDisable)
      .Field("passSound", &Multiplier::passSound)
      .Field("onCrowdPassed", &Multiplier::onCrowdPassed)
      .Field("flashRenderer", &Multiplier::flashRenderer)
      .Field("flashMaterial", &Multiplier::flashMaterial)
      .Field("flashSeconds", &Multiplier::flashSeconds)
      .Method("Disable", &Multiplier::Disable)
      .Validate(CheckGate);

  // DestructibleWall
  r.Component<DestructibleWall>("DestructibleWall")
      .Field("maxHealth", &DestructibleWall::maxHealth)
      .Field("healthText", &DestructibleWall::healthText)
      .Field("fracturedWall", &DestructibleWall::fracturedWall)
      .Field("ejectionForce", &DestructibleWall::ejectionForce)
      .Field("lastOfLevel", &DestructibleWall::lastOfLevel)
      .Field("onLastWallDestroyed", &DestructibleWall::onLastWallDestroyed)
      .Field("hitSound", &DestructibleWall::hitSound)
      .Field("breakSound", &DestructibleWall::breakSound)
      .Field("onBroken", &DestructibleWall::onBroken)
      .Field("flashMaterial", &DestructibleWall::flashMaterial)
      .Field("flashSeconds", &DestructibleWall::flashSeconds)
      .Field("hapticInterval", &DestructibleWall::hapticInterval)
      .Method("TakeDamage", &DestructibleWall::TakeDamage)
      .Validate(CheckWall);

  // Level
  r.Component<Level>("Level")
      .Field("playerCrowd", &Level::playerCrowd)
      .Field("enemyCrowd", &Level::enemyCrowd)
      .Field("confettis", &Level::confettis)
      .Field("closeInDistance", &Level::closeInDistance)
      .Field("volleySeconds", &Level::volleySeconds)
      .Field("maxShotInterval", &Level::maxShotInterval)
      .Field("slowMotionScale", &Level::slowMotionScale)
      .Field("slowMotionSeconds", &Level::slowMotionSeconds)
      .Live("duelSeconds", &Level::duelSeconds)
      .Method("OnEndPhaseEnter", &Level::OnEndPhaseEnter)
      .Method("OnWinEnter", &Level::OnWinEnter)
      .Validate(CheckLevel);

  // EndPhaseTrigger
  r.Component<EndPhaseTrigger>("EndPhaseTrigger").Field("OnTrigger", &EndPhaseTrigger::OnTrigger);
  // Crowd is given as the base type, so inherited fields such as spawnedAgents and crowdRef, which
  // CheckEnemyCrowd reads, are not listed again here.
  r.Component<EnemyCrowd, Crowd>("EnemyCrowd").Validate(CheckEnemyCrowd);
  // Bullet::OnCollisionEnter looks for this component on whatever was struck, so adding it to an
  // object is enough to make bullets burst or bounce there.
  r.Component<Obstacle>("Obstacle").Field("onMemberHit", &Obstacle::onMemberHit);
  // Registered without fields: content can add the component but has nothing to set on it.
  r.Component<EnemyAgent>("EnemyAgent");
  r.Component<CrowdCounter>("CrowdCounter")
      .Field("crowdRef", &CrowdCounter::crowdRef)
      .Field("label", &CrowdCounter::label)
      .Field("offset", &CrowdCounter::offset)
      .Field("pops", &CrowdCounter::pops)
      .Field("gainColor", &CrowdCounter::gainColor)
      .Field("lossColor", &CrowdCounter::lossColor)
      .Field("popSeconds", &CrowdCounter::popSeconds)
      .Field("popHold", &CrowdCounter::popHold)
      .Field("popRise", &CrowdCounter::popRise)
      .Field("lossGather", &CrowdCounter::lossGather)
      .Live("shown", &CrowdCounter::shown);
  r.Component<SolidPost>("SolidPost").Field("clearance", &SolidPost::clearance).Field("edge", &SolidPost::edge);
}
