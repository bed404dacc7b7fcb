// The clip player: play by name from the start, one clip per layer, lengths, the default clip on
// enable, holding the end, loops, and scaled or real time.
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipPlayer.h"
#include "tests/support/TestWorld.h"

using engine::AnimationClip;
using engine::ClipPlayer;
using engine::Interpolation;
using testing_support::TestWorld;

namespace {

// An overlay whose child "Panel" slides along x: "In" 0 -> 10 in 0.5 s, "Out" 10 -> 0 in 0.4 s,
// "Spin" turns the overlay itself about y once a second, looping.
struct Overlay {
  // A step is 1/16 s, so "In" ends exactly on step 8, while the 0.4 s of "Out" end between steps 6
  // and 7.
  TestWorld world{1.f / 16};  // exact in binary, so clip ends land on frames
  engine::SceneObject* root = nullptr;
  engine::SceneObject* panel = nullptr;
  ClipPlayer* player = nullptr;

  explicit Overlay(bool withDefault = false) {
    auto& assets = world.engine().assets();
    AnimationClip* in = assets.Create<AnimationClip>("In");
    // Each key is a time followed by x, y and z, so this is x 0 at 0 s and x 10 at 0.5 s, or 1.25
    // per step.
    in->AddTrack("Panel", "localPosition", {{0, 0, 0, 0}, {0.5f, 10, 0, 0}}, Interpolation::Linear);
    AnimationClip* out = assets.Create<AnimationClip>("Out");
    out->AddTrack("Panel", "localPosition", {{0, 10, 0, 0}, {0.4f, 0, 0, 0}}, Interpolation::Linear);
    AnimationClip* spin = assets.Create<AnimationClip>("Spin");
    // The empty path animates the player's own object. The keys are Euler angles in degrees and
    // have to be blended as angles: 0 and 360 are the same rotation, so a blend between two
    // quaternions would not turn at all.
    spin->AddTrack("", "localRotation", {{0, 0, 0, 0}, {1, 0, 360, 0}}, Interpolation::Linear);
    spin->loop = true;

    root = world.Create("Overlay");
    // The player starts its default clip when it is enabled, so the object stays inactive until
    // the clips and the default are filled in. Activating it at the end then enables a complete
    // player.
    root->SetActive(false);
    panel = world.Create("Panel", root);
    player = root->AddComponent<ClipPlayer>();
    player->clips = {in, out, spin};
    if (withDefault) player->defaultClip = in;
    root->SetActive(true);
  }
  float x() const { return panel->transform().localPosition().x; }
};

}  // namespace

TEST(ClipPlayer, PlayByNameStartsFromTheBeginningEveryTime) {
  Overlay o;
  ASSERT_TRUE(o.player->Play("In"));
  EXPECT_FLOAT_EQ(o.x(), 0) << "the first pose shows at once";
  // Four steps are half of the 0.5 s clip, so x is half of 10.
  o.world.Step(4);  // 0.25 s
  EXPECT_NEAR(o.x(), 5, 1e-4f);
  EXPECT_TRUE(o.player->IsPlaying("In"));

  o.player->Play("In");
  EXPECT_FLOAT_EQ(o.x(), 0) << "a restart goes back to the start";
  EXPECT_FLOAT_EQ(o.player->GetTime("In"), 0);
  // Two steps after the restart are 0.125 s, a quarter of the clip, hence 2.5. Had the second Play
  // gone on from 0.25 s, x would be 7.5.
  o.world.Step(2);
  EXPECT_NEAR(o.x(), 2.5f, 1e-4f);

  o.player->Play("Out");
  EXPECT_FALSE(o.player->IsPlaying("In")) << "playing a clip stops the others of its layer";
  EXPECT_TRUE(o.player->IsPlaying("Out"));
  // No step has run since Play, so the first key of "Out" must have been applied inside the call.
  EXPECT_FLOAT_EQ(o.x(), 10);
}

TEST(ClipPlayer, LengthsEndsAndLoops) {
  Overlay o;
  EXPECT_FLOAT_EQ(o.player->GetClipLength("In"), 0.5f);
  EXPECT_FLOAT_EQ(o.player->GetClipLength("Out"), 0.4f);
  EXPECT_FLOAT_EQ(o.player->GetClipLength("Spin"), 1.f);

  o.player->Play("In");
  o.world.Step(7);  // 0.4375 s
  EXPECT_TRUE(o.player->IsPlaying("In"));
  o.world.Step();  // 0.5 s: the last pose, then it stops
  EXPECT_FALSE(o.player->IsPlaying("In"));
  EXPECT_FALSE(o.player->isPlaying());
  // These steps run past the end of the clip, to show that stopping neither resets the pose nor
  // moves it further.
  o.world.Step(5);
  EXPECT_FLOAT_EQ(o.x(), 10) << "a clip that does not loop holds its last pose";

  // With "Spin" on layer 1, the Play of "Out" on the default layer has nothing of that layer to
  // stop but its own clips.
  o.player->SetLayer("Spin", 1);
  o.player->Play("Spin");
  o.player->Play("Out");
  EXPECT_TRUE(o.player->IsPlaying("Spin")) << "another layer plays on";
  o.world.Step(20);  // 1.25 s
  EXPECT_TRUE(o.player->IsPlaying("Spin"));
  // After 1.25 s the one-second loop is 0.25 s into its second turn: a quarter of 360 degrees is
  // 90.
  const engine::Quaternion expected = engine::math::FromEuler({0, 90, 0});
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1. The
  // absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(o.root->transform().localRotation(), expected)), 1.f, 1e-4f) << "looped round once";
}

TEST(ClipPlayer, UnknownClipLogsAndChangesNothing) {
  Overlay o;
  o.player->Play("In");
  engine::LogCapture log;
  EXPECT_FALSE(o.player->Play("Inn"));
  EXPECT_FLOAT_EQ(o.player->GetClipLength("Inn"), 0);
  // Two equal errors are expected because Play and GetClipLength each report the unknown name.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"ClipPlayer on 'Overlay': no clip named 'Inn'.",
                                                    "ClipPlayer on 'Overlay': no clip named 'Inn'."}));
  EXPECT_TRUE(o.player->IsPlaying("In"));
}

TEST(ClipPlayer, DefaultClipRestartsWhenEnabled) {
  Overlay o(/*withDefault=*/true);
  EXPECT_TRUE(o.player->IsPlaying("In")) << "played on enable";
  o.world.Step(4);
  EXPECT_NEAR(o.x(), 5, 1e-4f);
  o.root->SetActive(false);
  o.world.Step(4);
  EXPECT_NEAR(o.x(), 5, 1e-4f) << "nothing advances while inactive";
  o.root->SetActive(true);
  EXPECT_FLOAT_EQ(o.x(), 0) << "shown again from the start";
  // One step moves x to 1.25, so that the return to 0 after Play() can be seen.
  o.world.Step();
  o.player->Play();
  EXPECT_FLOAT_EQ(o.x(), 0) << "Play() restarts the default clip";
}

TEST(ClipPlayer, ScaledOrRealTime) {
  Overlay scaled, real;
  real.player->unscaledTime = true;
  for (Overlay* o : {&scaled, &real}) {
    // Each Overlay has a world and engine of its own, so stopping scaled time in one does not
    // touch the other.
    o->world.engine().time().timeScale = 0;
    o->player->Play("In");
    o->world.Step(4);
  }
  EXPECT_FLOAT_EQ(scaled.x(), 0) << "scaled time stands still at time scale 0";
  EXPECT_NEAR(real.x(), 5, 1e-4f);
}

TEST(ClipPlayer, MissingPartIsReportedOnceAndTheRestPlays) {
  Overlay o;
  auto* clip = o.world.engine().assets().Create<AnimationClip>("Broken");
  // The track that cannot be resolved comes first, so the check on "Panel" also shows that a
  // failed track does not end the work on those after it.
  clip->AddTrack("Nowhere", "localScale", {{0, 1, 1, 1}});
  clip->AddTrack("Panel", "localPosition", {{0, 3, 0, 0}});
  o.player->clips.push_back(clip);
  engine::LogCapture log;
  o.player->Play("Broken");
  // The second Play checks that the missing object is not reported again each time the clip
  // starts.
  o.player->Play("Broken");
  o.world.Step();
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"ClipPlayer on 'Overlay': clip 'Broken' animates 'Nowhere', "
                                                    "which is not below 'Overlay'."}));
  EXPECT_FLOAT_EQ(o.x(), 3);
}
