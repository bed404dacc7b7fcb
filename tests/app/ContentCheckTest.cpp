// The content checker against the game's own content, spoilt one way at a time: every mistake
// that would leave a level that cannot start or finish, or a game that crashes, is named with its
// file and place, and the untouched content passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/runtime/Runtime.h"
#include "game/Game.h"

namespace {

using engine::json;

// Reads the content folder from disk on each call, so a caller may spoil its copy freely. A read
// error is recorded with ADD_FAILURE, which doesn't return, and an empty list goes back to the
// caller.
std::vector<engine::ContentFile> GameFiles() {
  auto files = engine::Content::ReadFolder(THRONG_SOURCE_DIR "/content");
  if (!files) ADD_FAILURE() << files.error().ToString();
  return files ? std::move(files).value() : std::vector<engine::ContentFile>{};
}

// Turns the checker's verdict into text: an empty string means the content passed, anything else
// is the full error report. The registry is built anew with the engine's and the game's types on
// each call, so no check leans on an earlier one.
std::string Check(std::vector<engine::ContentFile> files) {
  engine::TypeRegistry types;
  engine::RegisterEngineTypes(types);
  RegisterGameTypes(types);
  auto checked = engine::Content::Check(types, std::move(files));
  return checked ? std::string() : checked.error().ToString();
}

// Finds a node by its name in a JSON array, so an edit doesn't depend on the node's position. The
// reference points into the list itself, and writing through it changes the document. The first
// match wins.
json& Named(json& list, const std::string& name) {
  for (json& n : list)
    if (n.value("name", "") == name) return n;
  ADD_FAILURE() << "no node named " << name;
  // Static, so the returned reference outlives the call when nothing matched; the test has already
  // been marked failed by then.
  static json none;
  return none;
}

// A change to one file's JSON, or to its text when JSON cannot say it (a number too large).
struct Spoil {
  const char* what;
  const char* file;
  // Either function may be left null: Apply tests each before calling it.
  std::function<void(json&)> edit;
  std::function<void(std::string&)> editText;
  // Looked up as a substring of the report, so other errors may stand beside it. The numbers in
  // its pointer are positions counted from zero, so reordering children, components or assets in
  // the content changes them.
  const char* expected;  // "file: at /pointer: words" or a part of it
};

// Reads the content afresh, spoils the one file whose path matches, and returns the report for the
// whole set. Starting from disk keeps one mistake from carrying over into the next.
std::string Apply(const Spoil& s) {
  auto files = GameFiles();
  bool found = false;
  for (auto& f : files) {
    if (f.path != s.file) continue;
    found = true;
    if (s.edit) {
      // The arguments after the text are no callback, exceptions on, and comments skipped, so a
      // content file may hold comments; malformed JSON throws here.
      json doc = json::parse(f.text, nullptr, true, /*ignore_comments=*/true);
      s.edit(doc);
      // Writing the document back drops its comments and line layout, so an expectation that gives
      // a line and column must use editText, which leaves the rest of the text as it was.
      f.text = doc.dump();
    }
    if (s.editText) s.editText(f.text);
  }
  // Catches a path in the table that matches no content file, in which case nothing would have
  // been spoilt.
  EXPECT_TRUE(found) << s.file;
  return Check(std::move(files));
}

// Replaces the first occurrence only. It returns void because ASSERT_NE leaves the function with a
// plain return, before replace could be given npos.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

}  // namespace

TEST(ContentCheck, TheGamesContentPasses) { EXPECT_EQ(Check(GameFiles()), ""); }

TEST(ContentCheck, EachMistakeIsNamedWithItsFileAndPlace) {
  const char* level1 = "templates/levels/Level1.json";
  const char* levels = "assets/levels/Levels.json";
  const Spoil spoils[] = {
      {"an enemy member that reports to the player's crowd", level1,
       [](json& d) {
         Named(Named(d["root"]["children"], "Enemies")["children"], "E3")["overrides"] =
             json::parse(R"([{"path": ".", "components": {"CrowdAgent": {"crowdRef": {"asset": "PlayerCrowd"}}}}])");
       },
       nullptr,
       "templates/levels/Level1.json: at /root/children/9/components/0/spawnedAgents/3: the member \"E3\" has "
       "crowdRef \"PlayerCrowd\", not this crowd's \"EnemyCrowd\""},
      {"an enemy crowd without members", level1,
       [](json& d) { Named(d["root"]["children"], "Enemies")["components"][0]["spawnedAgents"] = json::array(); },
       nullptr, "at /root/children/9/components/0/spawnedAgents: an enemy crowd needs members"},
      {"an empty chapter", levels, [](json& d) { d["assets"][2]["subLevels"] = json::array(); }, nullptr,
       "assets/levels/Levels.json: at /assets/2/subLevels: a chapter needs at least one sub-level"},
      {"nothing looped", levels,
       [](json& d) {
         // Clears the flag on every LevelData asset, since a single one left looped would satisfy
         // the rule. The error is placed at the bank's chapters, not at a sub-level.
         for (json& a : d["assets"])
           if (a["type"] == "LevelData") a["isLooped"] = false;
       },
       nullptr, "assets/levels/Levels.json: at /assets/0/chapters: no sub-level is marked isLooped"},
      {"no chapters", levels, [](json& d) { d["assets"][0]["chapters"] = json::array(); }, nullptr,
       "assets/levels/Levels.json: at /assets/0/chapters: the bank holds no sub-level"},
      {"a sub-level without a template", levels, [](json& d) { d["assets"][5].erase("levelTemplate"); }, nullptr,
       "assets/levels/Levels.json: at /assets/5/levelTemplate: a sub-level needs a levelTemplate"},
      {"a gate factor of 1000", level1,
       [](json& d) {
         Named(Named(d["root"]["children"], "Gates1")["children"], "Left")["overrides"][0]["components"]["Multiplier"]
              ["multiplyAmount"] = 1000;
       },
       nullptr,
       "templates/levels/Level1.json: at /root/children/4/children/0/overrides/0/components/Multiplier/multiplyAmount: "
       "multiplyAmount is 1000; a gate's factor is 0 to 10"},
      {"a wall that starts at 0", "templates/combat/Wall.json",
       [](json& d) { d["root"]["components"][2]["maxHealth"] = 0; }, nullptr,
       "templates/combat/Wall.json: at /root/components/2/maxHealth: maxHealth is 0"},
      {"a crowd of -3", level1,
       [](json& d) { Named(d["root"]["children"], "Crowd")["components"][2]["nbStartAgent"] = -3; }, nullptr,
       "at /root/children/3/components/2/nbStartAgent: nbStartAgent is -3"},
      {"a transition without its endState", "assets/flow/GameFlow.json",
       [](json& d) { d["_stateTransitions"][1].erase("endState"); }, nullptr,
       "assets/flow/GameFlow.json: at /_stateTransitions/1/endState: a transition needs its endState"},
      {"a bullet that pools bullets", "templates/combat/Bullet.json",
       [](json& d) {
         // Appended after the template's own components 0 to 3, so the pool lands at index 4, as
         // the expected pointer says.
         d["root"]["components"].push_back(
             json::parse(R"({"type": "ObjectPool", "objectTemplate": {"template": "Bullet"}, "preload": 1})"));
       },
       nullptr,
       "templates/combat/Bullet.json: at /root/components/4/objectTemplate: the template \"Bullet\" is instantiated "
       "here, and its creation leads back to this pool (Bullet -> Bullet)"},
      {"nesting 9000 deep", "templates/combat/Impact.json",
       [](json& d) {
         // A pointer, because it has to move down a level on each pass, which a reference cannot
         // do.
         json* at = &d["root"];
         for (int i = 0; i < 9000; ++i) {
           (*at)["children"] = json::array({json{{"name", "N"}}});
           // Steps into the child just added, so the next pass nests one deeper. The parent's
           // array isn't touched again, which keeps the pointer valid.
           at = &(*at)["children"][0];
         }
       },
       nullptr, "templates/combat/Impact.json: at /root/children/0/children/0/children/0"},
      {"an enum given as a number out of its range", level1,
       [](json& d) {
         Named(Named(d["root"]["children"], "Ground")["children"], "Grass")["components"][0]["primitive"] = 99;
       },
       nullptr,
       "templates/levels/Level1.json: at /root/children/0/children/0/components/0/primitive: 99 is not a value of "
       "PrimitiveType"},
      {"a pool capacity of -1", level1,
       [](json& d) { Named(d["root"]["children"], "Bullets")["components"][0]["capacity"] = -1; }, nullptr,
       "at /root/children/1/components/0/capacity: capacity is -1"},
      {"a pool capacity of 2147483647", level1,
       [](json& d) { Named(d["root"]["children"], "Bullets")["components"][0]["capacity"] = 2147483647; }, nullptr,
       "at /root/children/1/components/0/capacity: capacity is 2147483647"},
      {"a preload of 2^64 - 1", level1,
       [](json& d) {
         // The ull suffix keeps the value unsigned: it is the largest 64-bit number and doesn't
         // fit a signed one.
         Named(d["root"]["children"], "Bullets")["components"][0]["preload"] = 18446744073709551615ull;
       },
       nullptr,
       "at /root/children/1/components/0/preload: the whole number 18446744073709551615 is too large for this field"},
      {"a number no double holds", "templates/combat/Bullet.json", nullptr,
       [](std::string& t) { Replace(t, "\"speed\": 22", "\"speed\": 1e999"); },
       "templates/combat/Bullet.json: not valid JSON (line 19, column 18): the number 1e999 is too large to read"},
  };
  // EXPECT rather than ASSERT inside the loop, so one unmatched message doesn't hide the results
  // of the entries after it.
  for (const Spoil& s : spoils) {
    const std::string errors = Apply(s);
    EXPECT_NE(errors.find(s.expected), std::string::npos) << s.what << "\n" << errors;
  }
  // The nesting is cut at its bound, not read 9000 deep.
  const std::string deep = Apply(spoils[11]);
  // The index 11 above is the nesting entry's place in the table, counted from zero; an entry
  // inserted before it shifts that number. Only the first 400 characters are printed on failure.
  EXPECT_NE(deep.find("objects nest more than 100 deep here"), std::string::npos) << deep.substr(0, 400);
}

// A folder without its build list, and entries that cannot be read, are reported as such.
TEST(ContentCheck, AFolderWithoutItsBuildListOrWithUnreadableEntries) {
  namespace fs = std::filesystem;
  const fs::path dir = THRONG_BUILD_DIR "/content-check-folder";
  // Clears what an earlier run left, since create_symlink throws when the link already exists.
  fs::remove_all(dir);
  fs::create_directories(dir / "assets");
  std::ofstream(dir / "assets" / "A.json") << R"({"type": "PoolRef", "name": "A"})";
  fs::create_symlink("Loop.json", dir / "assets" / "Loop.json");  // a link to itself: never readable
  // A relative target is resolved from the link's own folder, so this one also points to itself,
  // this time at the top level and without a .json ending.
  fs::create_symlink("sub", dir / "sub");
  const auto files = engine::Content::ReadFolder(dir);
  ASSERT_FALSE(files);
  const std::string text = files.error().ToString();
  for (const char* expected : {"build.json: missing: a content folder lists its scenes in build.json",
                               "assets/Loop.json: cannot read: Too many levels of symbolic links",
                               "sub: cannot read: Too many levels of symbolic links"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Three errors: the absent build.json and the two links. A.json must not add a fourth.
  EXPECT_EQ(files.error().size(), 3u) << "the readable file is not reported\n" << text;
}
