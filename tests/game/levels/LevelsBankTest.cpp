// The levels bank: level IDs to chapters and sub-levels, first pass then looped, stored ID.
#include <gtest/gtest.h>

#include "engine/store/SettingsStore.h"
#include "game/levels/LevelsBank.h"
#include "tests/support/GameWorld.h"

namespace {

// chapter 0: A, B*, C*   chapter 1: D, E   chapter 2: F*, G, H*, I*   (* looped)
struct Bank {
  testing_support::GameWorld w;
  LevelsBank* bank = w.engine().assets().Create<LevelsBank>("Levels");
  // Finds a level by its letter, so tests can compare asset pointers or change a level without
  // knowing its position.
  std::map<std::string, LevelData*> level;

  Bank() {
    const std::vector<std::vector<std::string>> layout = {{"A", "B*", "C*"}, {"D", "E"}, {"F*", "G", "H*", "I*"}};
    for (size_t c = 0; c < layout.size(); ++c) {
      auto* chapter = w.engine().assets().Create<ChapterData>("Chapter" + std::to_string(c));
      for (const std::string& entry : layout[c]) {
        auto* l = w.engine().assets().Create<LevelData>(entry.substr(0, 1));
        // A second character can only be the star, so "B*" gives a looped level named "B" and "D"
        // one that is played in the first pass only.
        l->isLooped = entry.size() > 1;
        chapter->subLevels.push_back(l);
        level[l->name()] = l;
      }
      bank->chapters.push_back(chapter);
    }
  }
  engine::SettingsStore& store() { return w.engine().Get<engine::SettingsStore>(); }
};

}  // namespace

TEST(LevelsBank, WorkedExample) {
  Bank b;
  b.bank->Init();
  EXPECT_EQ(b.bank->GetTotalLevelsCountNoLooped(), 9);
  EXPECT_EQ(b.bank->GetTotalLevelsCountLooped(), 5);
  // Chapter 1 has no looped level and gets no looped chapter. The looped list is {B, C}, {F, H,
  // I}, so chapter indices past the first pass count in this shorter list.
  ASSERT_EQ(b.bank->loopedChapters.size(), 2u);
  struct Row {
    int id, chapter, subLevel;
    const char* played;
  };
  // From ID 9 on, the looped list is walked from its start, over and over. ID 11 is 2 steps past
  // B: C, then F, so chapter 1, sub-level 0. ID 27 is 18 steps, and 18 mod 5 = 3, which is H.
  const Row rows[] = {{-1, 0, 0, "A"}, {0, 0, 0, "A"},  {2, 0, 2, "C"},  {3, 1, 0, "D"},  {8, 2, 3, "I"},
                      {9, 0, 0, "B"},  {11, 1, 0, "F"}, {13, 1, 2, "I"}, {14, 0, 0, "B"}, {27, 1, 1, "H"}};
  for (const Row& r : rows) {
    b.bank->SetCurrentLevelID(r.id);
    EXPECT_EQ(b.bank->CurrentChapterID(), r.chapter) << "level " << r.id;
    EXPECT_EQ(b.bank->CurrentSubLevelID(), r.subLevel) << "level " << r.id;
    EXPECT_EQ(b.bank->GetCurrentSubLevel()->name(), r.played) << "level " << r.id;
    EXPECT_EQ(b.store().GetInt("CurrentLevelID", 12345), r.id) << "every assignment is stored";
  }
}

TEST(LevelsBank, InitRestoresTheStoredIdAndKeepsAuthoredChapters) {
  Bank b;
  b.bank->Init();
  EXPECT_EQ(b.store().GetInt("CurrentLevelID", -99), 0) << "a fresh install writes 0";
  // Written behind the bank's back, so only Init can pick it up.
  b.store().SetInt("CurrentLevelID", 4);
  // Run twice on purpose: the looped lists must be rebuilt, not added to, or the counts below
  // would grow.
  b.bank->Init();
  b.bank->Init();
  EXPECT_EQ(b.bank->GetCurrentSubLevel()->name(), "E");
  EXPECT_EQ(b.bank->chapters[0]->subLevels.size(), 3u) << "the looped copies are trimmed, not the chapters";
  EXPECT_EQ(b.bank->loopedChapters.size(), 2u);
  EXPECT_EQ(b.bank->loopedChapters[1]->subLevels[0], b.level["F"]) << "same level assets in both lists";

  // Empties the store but leaves the bank's field at 4, so the two sources now disagree.
  b.store().DeleteAll();
  EXPECT_EQ(b.bank->CurrentLevelID(), 0) << "the stored value is read, not the field";
  EXPECT_EQ(b.bank->currentLevelID, 4);
}

TEST(LevelsBank, NextChapterWrapsAndNextSubLevelWalksTheFirstPass) {
  Bank b;
  b.bank->Init();
  b.bank->SetCurrentLevelID(5);  // F
  EXPECT_EQ(b.bank->GetNextChapter(), b.bank->chapters[0]) << "the last chapter wraps to the first";
  EXPECT_EQ(b.bank->GetNextSubLevel()->name(), "G");
  b.bank->SetCurrentLevelID(4);  // E: the next is the first of the next chapter
  EXPECT_EQ(b.bank->GetNextSubLevel()->name(), "F");
  b.bank->SetCurrentLevelID(8);  // I, the last: back to A
  EXPECT_EQ(b.bank->GetNextSubLevel()->name(), "A");
  // The argument is a number of steps, not a level ID; as an ID, 12 would be H. The current ID is
  // 8, so the first-pass list is the active one.
  EXPECT_EQ(b.bank->GetSubLevel(12)->name(), "D") << "12 mod 9 = 3 steps in the active (first-pass) list";
}

TEST(LevelsBank, NothingLoopedReportsOutOfRangeButStillStores) {
  Bank b;
  for (auto& [name, l] : b.level) l->isLooped = false;
  b.bank->Init();
  // ID 9 is 9 - 9 = 0 steps into the looped list, so the empty list is not noticed until the level
  // itself is asked for. ID 10 needs one step and throws during the assignment.
  EXPECT_NO_THROW(b.bank->SetCurrentLevelID(9)) << "no steps to walk yet";
  EXPECT_THROW(b.bank->GetCurrentSubLevel(), std::out_of_range);
  EXPECT_THROW(b.bank->SetCurrentLevelID(10), std::out_of_range) << "beyond the first pass the walk fails";
  // The ID is written before the walk starts, so the exception does not undo it.
  EXPECT_EQ(b.store().GetInt("CurrentLevelID"), 10) << "stored all the same";
}

// A stored ID the game never writes (from a damaged or edited file) is reported and play starts
// from level 0; an ID set by code during the run, negative or not, is kept.
TEST(LevelsBank, AStoredIdOutsideWhatTheGameWritesIsBadInput) {
  struct Case {
    int stored, expected;
    bool reported;
  };
  // The upper limit itself is still accepted; -4 and the largest int lie outside the range and
  // fall back to 0.
  for (const Case c : {Case{5, 5, false}, Case{0, 0, false}, Case{-4, 0, true}, Case{2147483647, 0, true},
                       Case{LevelsBank::kMaxStoredLevelID, LevelsBank::kMaxStoredLevelID, false}}) {
    Bank b;
    b.store().SetInt("CurrentLevelID", c.stored);
    // Has to exist before Init, which is where the report is made.
    engine::LogCapture log;
    b.bank->Init();
    EXPECT_EQ(b.bank->CurrentLevelID(), c.expected) << c.stored;
    EXPECT_EQ(log.Contains("the stored \"CurrentLevelID\" is " + std::to_string(c.stored)), c.reported)
        << c.stored << ::testing::PrintToString(log.Errors());
    // The range is checked only when the stored value is restored, so the same -4 that Init
    // rejects is kept here.
    b.bank->SetCurrentLevelID(-4);
    EXPECT_EQ(b.bank->CurrentLevelID(), -4) << "set by code: kept";
  }
}
