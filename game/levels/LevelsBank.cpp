/*
 * Turns a level ID into a chapter index and a sub-level index by stepping through the chapter
 * lists. Init must run first: it drops null references, builds the looped duplicates, then hands
 * the stored ID to SetCurrentLevelID, which fixes the position. The current and next lookups index
 * the lists with that position, and At checks the bounds. The ID is held twice, in the settings
 * store and in currentLevelID, and SetCurrentLevelID writes both.
 */
#include "game/levels/LevelsBank.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kKey = "CurrentLevelID";

// Remainder of a division truncated toward zero; a divisor of 0 leaves the dividend.
int Rem(int a, int b) { return b == 0 ? a : a % b; }

// The sign is tested before the cast, since a negative int would turn into a huge size_t. Only the
// index is checked; the entry returned may itself be null.
template <typename T>
T* At(const std::vector<T*>& list, int index, const char* what) {
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    throw std::out_of_range(fmt::format("{} index {} is out of range (there are {})", what, index, list.size()));
  return list[static_cast<size_t>(index)];
}

int Total(const std::vector<ChapterData*>& list) {
  int n = 0;
  for (const ChapterData* c : list) n += c ? static_cast<int>(c->subLevels.size()) : 0;
  return n;
}

engine::SettingsStore& Store(const engine::DataAsset& a) {
  engine::Engine* e = a.engine() ? a.engine() : engine::Engine::Current();
  if (!e) throw std::logic_error("the levels bank is not loaded into an engine");
  return e->Get<engine::SettingsStore>();
}

}  // namespace

int LevelsBank::CurrentLevelID() const { return Store(*this).GetInt(kKey, 0); }

// With chapters of 3 and 2 sub-levels firstPass is 5, so ID 4 takes 4 steps and lands on chapter
// 1, sub-level 1. ID 7 with 3 looped sub-levels takes Rem(2, 3) = 2 steps through loopedChapters.
// A negative ID leaves no positive remainder, so the position is 0, 0.
void LevelsBank::SetCurrentLevelID(int v) {
  currentLevelID = v;
  Store(*this).SetInt(kKey, v);
  const int firstPass = GetTotalLevelsCountNoLooped();
  // Walk can throw; clearing the position first means no indices from the previous level are left
  // behind.
  currentChapterID = currentSubLevelID = 0;
  Position p;
  // This test must match the one in ActiveChapters, because the indices mean something only in the
  // list they were walked in.
  if (v < firstPass)
    p = Walk(chapters, Rem(v, firstPass));
  else
    p = Walk(loopedChapters, Rem(v - firstPass, GetTotalLevelsCountLooped()));
  currentChapterID = p.chapter;
  currentSubLevelID = p.subLevel;
}

// Zero or negative steps give 0, 0. At runs only when a step is taken, so in chapters of 3 and 2 a
// walk of 5 steps returns chapter 2, one past the end, and the throw comes from the caller's
// lookup.
LevelsBank::Position LevelsBank::Walk(const std::vector<ChapterData*>& list, int steps) {
  Position p;
  for (int i = 0; i < steps; ++i) {
    ++p.subLevel;
    if (p.subLevel == static_cast<int>(At(list, p.chapter, "chapter")->subLevels.size())) {
      ++p.chapter;
      p.subLevel = 0;
    }
  }
  return p;
}

void LevelsBank::Init() {
  // An empty reference in the lists (a null in content) would be walked as a chapter or played as
  // a level: each is reported and left out.
  for (size_t i = chapters.size(); i-- > 0;) {
    // Going from the last index down, an erase shifts only entries already checked, and the logged
    // index is still the one in the content.
    if (chapters[i]) continue;
    engine::Log::ErrorF("LevelsBank \"{}\": chapter {} is an empty reference; it is left out.", name(), i);
    chapters.erase(chapters.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (ChapterData* c : chapters)
    for (size_t i = c->subLevels.size(); i-- > 0;) {
      if (c->subLevels[i]) continue;
      engine::Log::ErrorF("ChapterData \"{}\": sub-level {} is an empty reference; it is left out.", c->name(), i);
      c->subLevels.erase(c->subLevels.begin() + static_cast<std::ptrdiff_t>(i));
    }
  // The raw pointers go before their owners, so loopedChapters holds no dangling entry while it is
  // rebuilt.
  loopedChapters.clear();
  ownedLooped_.clear();
  for (ChapterData* c : chapters) {
    if (!c) continue;
    auto copy = std::make_unique<ChapterData>();
    copy->SetName(c->name() + " (looped)");
    // Only the chapter is duplicated; the LevelData objects are shared with the original chapter.
    for (LevelData* l : c->subLevels)
      if (l && l->isLooped) copy->subLevels.push_back(l);
    if (copy->subLevels.empty()) continue;  // the next duplicate takes its index
    // The raw pointer is taken before the move, which leaves copy null.
    loopedChapters.push_back(copy.get());
    ownedLooped_.push_back(std::move(copy));
  }
  // A stored ID the game never writes is bad input (a damaged or edited file): reported, and play
  // starts from the first level rather than from a level "-4" or one that overflows at NEXT.
  // Negative IDs set by code during a run (PreviousLevel from 0) are kept as they are.
  int stored = Store(*this).GetInt(kKey, 0);
  if (stored < 0 || stored > kMaxStoredLevelID) {
    engine::Log::ErrorF("LevelsBank \"{}\": the stored \"{}\" is {}, outside 0 to {}; starting from level 0.", name(),
                        kKey, stored, kMaxStoredLevelID);
    stored = 0;
  }
  // Comes after both lists are final, because the position depends on both totals. It also writes
  // the ID back, so a rejected value is replaced in the store by 0.
  SetCurrentLevelID(stored);
}

const std::vector<ChapterData*>& LevelsBank::ActiveChapters() const {
  return currentLevelID < GetTotalLevelsCountNoLooped() ? chapters : loopedChapters;
}

ChapterData* LevelsBank::GetCurrentChapter() const { return At(ActiveChapters(), currentChapterID, "chapter"); }

LevelData* LevelsBank::GetCurrentSubLevel() const {
  return At(GetCurrentChapter()->subLevels, currentSubLevelID, "sub-level");
}

// Wraps inside the active list: with 3 chapters, index 2 gives next = 3, which equals the size, so
// chapter 0 is returned.
ChapterData* LevelsBank::GetNextChapter() const {
  const auto& list = ActiveChapters();
  const int next = currentChapterID + 1;
  return At(list, next == static_cast<int>(list.size()) ? 0 : next, "chapter");
}

LevelData* LevelsBank::GetNextSubLevel() const {
  const int total = GetTotalLevelsCountNoLooped();
  // In a first pass of 5 sub-levels, ID 4 gives 4 + 1 == 5, the last one, so the next is the very
  // first.
  if (Rem(CurrentLevelID(), total) + 1 == total) return At(At(chapters, 0, "chapter")->subLevels, 0, "sub-level");
  ChapterData* chapter = At(chapters, currentChapterID, "chapter");
  const int next = currentSubLevelID + 1;
  if (next == static_cast<int>(chapter->subLevels.size()))
    return At(At(chapters, currentChapterID + 1, "chapter")->subLevels, 0, "sub-level");
  return At(chapter->subLevels, next, "sub-level");
}

LevelData* LevelsBank::GetSubLevel(int rawID) const {
  const Position p = Walk(ActiveChapters(), Rem(rawID, GetTotalLevelsCountNoLooped()));
  return At(At(ActiveChapters(), p.chapter, "chapter")->subLevels, p.subLevel, "sub-level");
}

ChapterData* LevelsBank::GetChapter(int rawID) const {
  const Position p = Walk(ActiveChapters(), Rem(rawID, GetTotalLevelsCountNoLooped()));
  return At(ActiveChapters(), p.chapter, "chapter");
}

int LevelsBank::GetTotalLevelsCountNoLooped() const { return Total(chapters); }
int LevelsBank::GetTotalLevelsCountLooped() const { return Total(loopedChapters); }
