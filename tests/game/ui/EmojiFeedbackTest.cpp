// Emoji feedback: the cooldown on game time (dropped calls, insisting through it, paused time),
// picture and word drawn independently from the good or the bad set, the pop authored in content
// played by "trig", the order of the out-of-range errors of empty sets, and the content check
// that rejects an empty set.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "game/Game.h"
#include "game/ui/EmojiFeedback.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameContent.h"

using namespace ui_test;
using Strings = std::vector<std::string>;

namespace {

// The reaction as the game scene has it: a group that the pop fades, a picture, a word, and the
// animation controller of the game's content.
struct EmojiWorld : UiWorld {
  SceneObject* object = nullptr;
  EmojiFeedback* emoji = nullptr;
  Image* picture = nullptr;
  Text* word = nullptr;
  engine::Animator* animator = nullptr;

  // One entry per set makes the draw predictable, so a test can name the picture and word it
  // expects; longer sets are passed where the draw itself is tested.
  explicit EmojiWorld(Strings goodSmileys = {"FaceHappy"}, Strings goodTexts = {"Nice!"},
                      Strings badSmileys = {"FaceSad"}, Strings badTexts = {"Oops!"}) {
    const auto loaded = engine::Content::LoadFiles(engine(), engine().Get<engine::TypeRegistry>(),
                                                   testing_support::GameContentFiles({"assets/ui/Emoji.json"}));
    EXPECT_TRUE(loaded) << loaded.error().ToString();
    engine().assets().EnableAll();
    object = Box("Emoji", {0, 0}, {400, 300});
    // Inactive until the fields and the sets are filled in; the feedback then finds the animator
    // at creation, which is why nothing assigns reactionAnimation here.
    object->SetActive(false);
    object->AddComponent<CanvasGroup>()->alpha = 0;
    picture = Box("Smiley", {0, 50}, {200, 200}, object)->GetComponent<Image>();
    word = Create("Word", object)->AddComponent<Text>();
    animator = object->AddComponent<engine::Animator>();
    animator->controller = engine().assets().Find<engine::AnimatorController>("EmojiReaction");
    emoji = object->AddComponent<EmojiFeedback>();
    emoji->smileyIMG = picture;
    emoji->textEmoji = word;
    emoji->goodSmileys = std::move(goodSmileys);
    emoji->goodTexts = std::move(goodTexts);
    emoji->badSmileys = std::move(badSmileys);
    emoji->badTexts = std::move(badTexts);
    object->SetActive(true);
    Step();
  }
  // Whether a call showed a reaction: it writes the word.
  bool Shows(bool isBad, bool ignoreDelay) {
    // Cleared first, so text found afterwards came from this call. It needs non-empty words in the
    // sets, and an empty set throws instead of returning false.
    word->SetText("");
    emoji->Triggered(isBad, ignoreDelay);
    return !word->text().empty();
  }
  float opacity() const { return object->GetComponent<CanvasGroup>()->alpha; }
  float scale() const { return object->transform().localScale().x; }
};

}  // namespace

TEST(EmojiFeedback, TheCooldownDropsReactionsUnlessTheCallerInsists) {
  EmojiWorld w;
  EXPECT_EQ(w.emoji->reactionAnimation.get(), w.animator) << "found at creation";
  EXPECT_FLOAT_EQ(w.emoji->displayDelay, 2);
  EXPECT_TRUE(w.Shows(false, false));
  // An accepted call sets currentTime to displayDelay, and it counts down from there to 0.
  EXPECT_FLOAT_EQ(w.emoji->currentTime, 2);
  w.StepSeconds(1);
  // The first reaction was a good one and this call asks for a bad one: both kinds share one
  // cooldown.
  EXPECT_FALSE(w.Shows(true, false)) << "1 s after the first";
  EXPECT_NEAR(w.emoji->currentTime, 1, 0.02f) << "a dropped call does not restart the cooldown";
  w.StepSeconds(1.5);
  EXPECT_TRUE(w.Shows(true, false)) << "2.5 s after the first";
  EXPECT_EQ(w.word->text(), "Oops!");
  EXPECT_EQ(w.picture->sprite, "FaceSad");

  // 1.5 s of the second cooldown are still left after this, so without ignoreDelay the next call
  // would be dropped.
  w.StepSeconds(0.5);
  EXPECT_TRUE(w.Shows(false, true)) << "insisting during the cooldown";
  EXPECT_EQ(w.picture->sprite, "FaceHappy") << "the picture replaced at once";
  EXPECT_FLOAT_EQ(w.emoji->currentTime, 2) << "and the full cooldown restarted";

  // Paused game time holds the cooldown.
  w.engine().time().timeScale = 0;
  w.Step(240);
  EXPECT_FLOAT_EQ(w.emoji->currentTime, 2);
  EXPECT_FALSE(w.Shows(false, false));
  w.engine().time().timeScale = 1;
  w.StepSeconds(2.05);
  // An exact 0 after 2.05 s: the countdown stops there and does not go below.
  EXPECT_EQ(w.emoji->currentTime, 0);
  EXPECT_TRUE(w.Shows(false, false));
}

TEST(EmojiFeedback, PictureAndWordAreDrawnIndependentlyFromTheirOwnSet) {
  EmojiWorld w({"G1", "G2", "G3"}, {"g1", "g2", "g3"}, {"B1", "B2"}, {"b1", "b2"});
  std::set<std::pair<std::string, std::string>> good, bad;
  // With 100 even draws per set, the chance of missing one of the 9 good pairings is below 1 in
  // 10,000. If one index picked both picture and word, just 3 would turn up.
  for (int i = 0; i < 200; ++i) {
    const bool isBad = i % 2 == 1;
    // No time passes between the calls, so ignoreDelay is needed to get each one through.
    w.emoji->Triggered(isBad, true);
    (isBad ? bad : good).insert({w.picture->sprite, w.word->text()});
  }
  EXPECT_EQ(good.size(), 9u) << "every pairing of 3 pictures and 3 words";
  EXPECT_EQ(bad.size(), 4u);
  for (auto& [p, t] : bad) EXPECT_TRUE(p[0] == 'B' && t[0] == 'b') << p << " " << t;
}

TEST(EmojiFeedback, TriggerPopsTheReactionInAndItFadesAway) {
  EmojiWorld w;
  EXPECT_EQ(w.opacity(), 0) << "hidden before any reaction";
  w.emoji->Triggered(false, false);
  w.StepSeconds(0.12);
  EXPECT_TRUE(w.animator->IsInState("Pop"));
  EXPECT_GT(w.scale(), 1.1f) << "overshooting";
  EXPECT_FLOAT_EQ(w.opacity(), 1);
  w.StepSeconds(0.5);
  EXPECT_NEAR(w.scale(), 1, 1e-3f);
  w.StepSeconds(0.8);
  EXPECT_LT(w.opacity(), 1) << "fading out";
  // About 1.4 s into the 2 s cooldown, so the call has to insist.
  w.emoji->Triggered(true, true);  // a new reaction restarts the pop
  w.Step();
  EXPECT_LT(w.animator->stateTime(), 0.05f);
  // Shorter than the 2 s cooldown: a reaction is gone before a plain call can show the next.
  w.StepSeconds(1.7);
  EXPECT_TRUE(w.animator->IsInState("Hidden"));
  EXPECT_EQ(w.opacity(), 0);
}

TEST(EmojiFeedback, AnEmptySetFailsOutOfRangeAfterTheCooldownHasRestarted) {
  struct Case {
    const char* empty;
    bool isBad;
    bool pictureChanges;  // only an empty word set lets the picture change first
  };
  // The order inside Triggered decides the outcome: cooldown, picture, word, trigger. With
  // goodTexts empty, the picture is already replaced when the word draw throws; with goodSmileys
  // empty, neither changes.
  for (const Case c : {Case{"goodSmileys", false, false}, Case{"goodTexts", false, true},
                       Case{"badSmileys", true, false}, Case{"badTexts", true, true}}) {
    EmojiWorld w;
    const std::string which = c.empty;
    if (which == "goodSmileys") w.emoji->goodSmileys.clear();
    if (which == "goodTexts") w.emoji->goodTexts.clear();
    if (which == "badSmileys") w.emoji->badSmileys.clear();
    if (which == "badTexts") w.emoji->badTexts.clear();
    w.picture->sprite = "before";
    w.word->SetText("before");
    EXPECT_THROW(w.emoji->Triggered(c.isBad, false), std::out_of_range) << which;
    // The failed call still costs a full cooldown, so plain calls in the next 2 s would be
    // dropped.
    EXPECT_FLOAT_EQ(w.emoji->currentTime, 2) << which;
    EXPECT_EQ(w.picture->sprite != "before", c.pictureChanges) << which;
    EXPECT_EQ(w.word->text(), "before") << which;
    // A trigger takes effect when the animator next updates, so the check below needs this frame
    // to mean anything.
    w.Step();
    EXPECT_FALSE(w.animator->IsInState("Pop")) << which << ": no trigger";
  }
}

TEST(EmojiFeedback, TheContentCheckRejectsAnEmptySetWithItsPlace) {
  testing_support::TestWorld w;
  auto& types = w.engine().Get<engine::TypeRegistry>();
  RegisterGameTypes(types);
  // An empty set, and one left out (empty as well).
  const char* scene = R"({"objects": [{"name": "Emoji", "components": [{"type": "EmojiFeedback",
      "goodSmileys": ["FaceHappy"], "goodTexts": ["Nice!"], "badSmileys": []}]}]})";
  // The file name is just a label for the errors to quote; the text comes from memory.
  const auto checked = engine::Content::Check(types, {{"scenes/Reactions.json", scene}});
  ASSERT_FALSE(checked);
  const engine::ContentErrors& errors = checked.error();
  ASSERT_EQ(errors.size(), 2u) << errors.ToString();
  EXPECT_EQ(errors.items()[0].file, "scenes/Reactions.json");
  EXPECT_EQ(errors.items()[0].pointer, "/objects/0/components/0/badSmileys");
  // The field left out is reported at the place it would have, so absent and empty sets read
  // alike.
  EXPECT_EQ(errors.items()[1].pointer, "/objects/0/components/0/badTexts");
}
