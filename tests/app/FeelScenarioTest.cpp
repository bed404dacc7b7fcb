// The game's feel in the whole game, from the content folder: a careless player who holds the
// crowd against a rail for a whole level, and what the track and the duel's camera make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/RunHud.h"
#include "tests/app/WholeGame.h"

namespace {

using engine::Vector3;

template <typename T>
std::vector<T*> All(engine::Engine& e) {
  std::vector<T*> out;
  for (auto& root : e.activeScene().roots()) root->GetComponentsInChildren(out);
  return out;
}

// The gates' posts: boxes in the track's plane (centre x, z and half sizes).
struct Box {
  float x, z, halfX, halfZ;
};
std::vector<Box> Posts(engine::Engine& e) {
  std::vector<Box> out;
  for (Multiplier* gate : All<Multiplier>(e))
    for (const char* name : {"PostL", "PostR"})
      if (engine::SceneObject* post = gate->gameObject().FindChild(name)) {
        const Vector3 p = post->transform().position(), s = post->transform().lossyScale();
        out.push_back({p.x, p.z, s.x / 2, s.z / 2});
      }
  return out;
}

// How far a runner's body (a capsule of radius 0.25) reaches into a post.
float Overlap(const Box& b, const Vector3& at) {
  const float dx = std::max(0.f, std::abs(at.x - b.x) - b.halfX), dz = std::max(0.f, std::abs(at.z - b.z) - b.halfZ);
  return 0.25f - std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Level 1, the finger dragged to the right again and again: no runner ever stands past the rail
// (its inner face at 3.975, a body 0.25 wide) or goes through a gate's post; the progress bar
// fills from empty at the start to full at the end line; and when the duel starts the camera
// shows every member of both crowds on the 540 x 960 screen, though the player's crowd stands at
// the track's edge, with both counts side by side at the top.
TEST(FeelScenario, HeldAgainstTheRailTheCrowdStaysOnTheTrackAndTheDuelIsFramed) {
  testing_support::WholeGame g;
  int frames = 0;
  while ((!g.crowd() || !g.crowd()->Active()) && frames++ < 1200) g.Frame();
  ASSERT_TRUE(g.crowd() && g.crowd()->Active());
  g.pointer->Release();  // the autopilot's finger lifted: this player's own from here on
  g.Idle();

  const std::vector<Box> posts = Posts(g.engine);
  ASSERT_FALSE(posts.empty());
  std::vector<LevelProgressBar*> bars = All<LevelProgressBar>(g.engine);
  ASSERT_EQ(bars.size(), 1u);
  const float progressAtStart = bars[0]->progress();
  float farthest = 0, deepest = 0;
  engine::Vector2 finger{270, 800};
  g.pointer->Press(finger);
  while (g.crowd()->Active() && frames++ < 6000) {
    finger.x += 12;
    if (finger.x > 520) {  // out of screen: lift and put the finger down again
      g.pointer->Release();
      g.Idle();
      finger.x = 270;
      g.pointer->Press(finger);
    } else {
      g.pointer->MoveTo(finger);
    }
    g.Idle();
    for (auto& a : g.crowd()->SpawnedAgents()) {
      const Vector3 p = a->transform().position();
      farthest = std::max(farthest, std::abs(p.x));
      for (const Box& b : posts) deepest = std::max(deepest, Overlap(b, p));
    }
  }
  g.pointer->Release();
  ASSERT_FALSE(g.crowd()->Active()) << "the crowd reached the end line";
  EXPECT_GT(farthest, 3.4f) << "it ran along the right-hand rail";
  EXPECT_GT(g.crowd()->transform().position().x, 2.5f);
  // A body may sink a few hundredths into the rail it is pressed against, not step over it.
  EXPECT_LE(farthest, 3.975f - 0.25f + 0.08f) << "a runner stepped over the rail";
  // A touch sinks in a little for a frame; a runner whose centre nears the post's box went through.
  EXPECT_LT(deepest, 0.2f) << "a runner went through a gate's post";

  EXPECT_LT(progressAtStart, 0.05f);
  EXPECT_GT(bars[0]->progress(), 0.97f) << "the bar is full at the end line";

  // The duel: the real camera shows both crowds whole, and the two counts stand side by side.
  std::vector<Level*> levels = All<Level>(g.engine);
  ASSERT_EQ(levels.size(), 1u);
  while (!levels[0]->endPhaseStarted() && frames++ < 8000) g.Idle();
  ASSERT_TRUE(levels[0]->endPhaseStarted());
  Crowd* enemies = g.engine.assets().Find<CrowdReference>("EnemyCrowd")->crowd.get();
  ASSERT_NE(enemies, nullptr);
  engine::SceneObject* camera = g.engine.FindWithTag("MainCamera");
  const engine::Quaternion toCamera = glm::inverse(camera->transform().rotation());
  const float halfV = std::tan(glm::radians(30.f)), halfH = halfV * 540.f / 960.f;
  int outside = 0, seen = 0;
  for (Crowd* c : {g.crowd(), enemies})
    for (auto& a : c->SpawnedAgents())
      for (float head : {0.f, 1.6f}) {
        const Vector3 v = toCamera * (a->transform().position() + Vector3(0, head, 0) - camera->transform().position());
        ++seen;
        if (v.z <= 0 || std::abs(v.x) > v.z * halfH || std::abs(v.y) > v.z * halfV) ++outside;
      }
  EXPECT_GT(seen, 0);
  EXPECT_EQ(outside, 0) << "of " << seen << " feet and heads";
  std::vector<DuelScoreboard*> boards = All<DuelScoreboard>(g.engine);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_TRUE(boards[0]->panel->activeInHierarchy());
  EXPECT_EQ(boards[0]->playerText->text(), std::to_string(g.crowd()->SpawnedAgents().size()));
  EXPECT_EQ(boards[0]->enemyText->text(), std::to_string(enemies->SpawnedAgents().size()));
}
