// Content files: loading a folder, references inside templates and instances, wired events, and
// precise errors for bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"
#include "tests/engine/content/ContentTypes.h"
#include "tests/support/TestWorld.h"

using namespace content_test;
using engine::Content;
using engine::ContentErrors;
using engine::ContentFile;
using engine::SceneObject;
using testing_support::TestWorld;

namespace {

// The fixtures are found from the source root, which the build passes in as a macro, so the tests
// do not depend on the working directory.
std::string FixtureDir(const std::string& name) {
  return std::string(THRONG_SOURCE_DIR) + "/tests/engine/content/fixtures/" + name;
}

struct Loaded {
  TestWorld world;
  engine::TypeRegistry types;
  ContentErrors errors;
  Content* content = nullptr;
  // Types must be registered before anything is loaded, since the loader looks up the type names
  // in the files here.
  Loaded() { Register(types); }
  bool LoadFolder(const std::string& fixture) {
    auto loaded = Content::Load(world.engine(), types, FixtureDir(fixture));
    if (!loaded) {
      // The errors are kept after the failed load, so that a test can print them in its failure
      // message.
      errors = std::move(loaded).error();
      return false;
    }
    content = &loaded.value();
    return true;
  }
};

}  // namespace

TEST(Content, FolderLoadsAssetsTemplatesAndScene) {
  Loaded l;
  ASSERT_TRUE(l.LoadFolder("good")) << l.errors.ToString();
  auto& e = l.world.engine();
  auto* stats = e.assets().Find<Stats>("Stats");
  ASSERT_NE(stats, nullptr);
  EXPECT_FLOAT_EQ(stats->speed, 4.5f);
  EXPECT_EQ(stats->mode, Mode::Fast);
  // References are compared by address: they must lead to the very objects that the engine finds
  // by name, not to copies.
  EXPECT_EQ(stats->next.get(), e.assets().Find<Stats>("More"));
  EXPECT_EQ(stats->spawn, e.templates().Find("Unit"));
  EXPECT_EQ(stats->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(e.assets().Find<Stats>("Spare")->speed, 1.f) << "constructor default";

  // Loading the content makes the assets and templates available. The scene's objects can be found
  // only after the scene itself is loaded.
  e.LoadScene(l.content->startScene());
  SceneObject* board = e.activeScene().Find("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->tag(), "Board");
  EXPECT_EQ(board->layer(), 3);
  auto* p = board->GetComponent<SubProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->hits, 7);
  EXPECT_TRUE(p->armed);
  EXPECT_EQ(p->label, "none");
  EXPECT_EQ(p->offset, engine::Vector3(1, 2, 3));
  // The file's rotation is compared as a quaternion. A dot product near 1 means the same rotation
  // within rounding.
  EXPECT_NEAR(glm::dot(p->turn, engine::math::FromEuler({0, 90, 0})), 1.f, 1e-5f);
  EXPECT_EQ(p->banks[0].count, 1);
  EXPECT_EQ(p->banks[0].tint, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(p->banks[1].tint, engine::Color(0, 1, 0, 0.5f));

  SceneObject* squad = e.activeScene().Find("Squad");
  SceneObject* a = e.activeScene().Find("Squad/A");
  SceneObject* b = e.activeScene().Find("Squad/B");
  ASSERT_TRUE(squad && a && b);
  // The board's reference leads into a nested template instance, so it can be resolved only to the
  // object made for that instance.
  EXPECT_EQ(p->partner.get(), a->GetComponent<Probe>());
  EXPECT_EQ(squad->GetComponent<Probe>()->partner.get(), b->FindChild("Muzzle")->GetComponent<Probe>());
  EXPECT_EQ(a->transform().localScale(), engine::Vector3(2, 2, 2)) << "the template root's own placement";
  EXPECT_EQ(a->transform().localPosition(), engine::Vector3(-1, 0, 0)) << "the instance's placement";
  // Only B overrides the label, while A keeps the template's "unit". An override must not write
  // back into the template that both were made from.
  EXPECT_EQ(b->GetComponent<Probe>()->label, "b");
  EXPECT_FLOAT_EQ(b->GetComponent<Probe>()->weight, 2.f);
  EXPECT_EQ(a->GetComponent<Probe>()->label, "unit");
  EXPECT_FALSE(b->FindChild("Muzzle")->activeSelf());
  EXPECT_TRUE(a->FindChild("Muzzle")->activeSelf());
  // An override can add components to one instance's node, with references from the file's top.
  auto* added = b->FindChild("Muzzle")->GetComponent<SubProbe>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->label, "added");
  EXPECT_EQ(added->partner.get(), a->GetComponent<Probe>());
  // The component added to B's Muzzle must not show up in A, which comes from the same template.
  EXPECT_EQ(a->FindChild("Muzzle")->GetComponent<SubProbe>(), nullptr);
  // References inside each instance point into that instance.
  EXPECT_EQ(a->GetComponent<Probe>()->muzzle.get(), a->FindChild("Muzzle"));
  // This partner is B's own Probe. A reference that still pointed at the template, or at A, would
  // fail here.
  EXPECT_EQ(b->GetComponent<Probe>()->partner.get(), b->GetComponent<Probe>());
  // Data assets are shared, unlike objects: each instance points to the one loaded Stats and gets
  // no copy.
  EXPECT_EQ(a->GetComponent<Probe>()->stats.get(), stats);
}

TEST(Content, TemplateInstancesAreIndependentCopies) {
  Loaded l;
  ASSERT_TRUE(l.LoadFolder("good")) << l.errors.ToString();
  auto& e = l.world.engine();
  engine::Template* squad = e.templates().Find("Squad");
  // Instances made at run time go through the same wiring of references as those saved in a scene.
  // No scene is loaded in this test.
  SceneObject* one = squad->Instantiate(e, nullptr, {0, 0, 0}, engine::math::Identity());
  SceneObject* two = squad->Instantiate(e, nullptr, {0, 0, 9}, engine::math::Identity());
  ASSERT_TRUE(one && two);
  for (SceneObject* s : {one, two}) {
    auto* probe = s->GetComponent<Probe>();
    // Both sides are looked up from the same instance, so a pointer into the other copy or into
    // the template would be caught.
    EXPECT_EQ(probe->partner.get(), s->FindChild("B/Muzzle")->GetComponent<Probe>());
    EXPECT_EQ(s->FindChild("A")->GetComponent<Probe>()->muzzle.get(), s->FindChild("A/Muzzle"));
  }
  // Changing one instance after both were made shows that they share no component state.
  one->FindChild("A")->GetComponent<Probe>()->label = "changed";
  EXPECT_EQ(two->FindChild("A")->GetComponent<Probe>()->label, "unit");
  EXPECT_EQ(two->transform().position(), engine::Vector3(0, 0, 9));
}

TEST(WiredEvent, CallsSavedListenersInOrderWithFixedAndPassedArguments) {
  Loaded l;
  ASSERT_TRUE(l.LoadFolder("good")) << l.errors.ToString();
  auto& e = l.world.engine();
  e.LoadScene(0);
  std::vector<std::string> calls;
  auto* board = e.activeScene().Find("Board")->GetComponent<SubProbe>();
  auto* squad = e.activeScene().Find("Squad")->GetComponent<Probe>();
  // Only the Squad's Probe is given the list, so the calls recorded below are those that reached
  // this object.
  squad->calls = &calls;
  EXPECT_TRUE(board->onHit.hasPersistentListeners());
  // An event without listeners in the file reports none, though it is the same kind of field as a
  // wired one.
  EXPECT_FALSE(squad->onCount.hasPersistentListeners());

  board->onHit.Invoke();
  // The first saved listener switches Squad/A off. It leaves no entry in the list, so its effect
  // is checked on the object.
  EXPECT_FALSE(e.activeScene().Find("Squad/A")->activeSelf());
  EXPECT_EQ(calls, (std::vector<std::string>{"/Squad: Say hello", "/Squad: Use More"}));

  calls.clear();
  int runtime = 0;
  board->onCount.AddListener([&](const int& n) { runtime += n; });
  board->onCount.Invoke(5);
  // The first Add receives the raised value. The second has a fixed argument in the file, so it
  // gets 100 whatever is raised.
  EXPECT_EQ(calls, (std::vector<std::string>{"/Squad: Add 5", "/Squad: Add 100"}));
  EXPECT_EQ(runtime, 5);

  // A destroyed target is skipped.
  e.Destroy(&squad->gameObject());
  l.world.Step();
  calls.clear();
  board->onCount.Invoke(1);
  EXPECT_TRUE(calls.empty());
  // The listener added in code does not depend on the destroyed object, so it still runs: 5 + 1 =
  // 6.
  EXPECT_EQ(runtime, 6);
}

TEST(WiredEvent, RuntimeListenersAddedOrRemovedDuringARaise) {
  engine::WiredEvent<int> ev;
  std::vector<std::string> log;
  // The first listener captures this variable by reference. It therefore sees the id assigned
  // further down, although it is added before the second listener exists.
  engine::WiredEventBase::ListenerId second = 0;
  ev.AddListener([&](const int&) {
    log.push_back("first");
    ev.RemoveListener(second);
    // Adding during a raise must not disturb the loop that is running. If the new listener were
    // called in the same raise, the log would already hold "late".
    ev.AddListener([&](const int&) { log.push_back("late"); });
  });
  second = ev.AddListener([&](const int&) { log.push_back("second"); });
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "removed before its turn: skipped; added: next raise";
  log.clear();
  ev.Invoke(2);
  // The second raise runs "first" again, which removes an id that is already gone and adds another
  // "late". Only the "late" from the first raise is heard, since the new one waits for its turn.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
  EXPECT_FALSE(ev.hasPersistentListeners());
}

namespace {

// The template has no name of its own, so it is known by its file name, "Unit".
const char* kUnit = R"({"root": {"components": [{"type": "Probe"}], "children": [{"name": "Muzzle"}]}})";

struct BadCase {
  const char* what;
  std::vector<ContentFile> files;
  // Only a part is compared, so a row can leave out the file name or the exact place where these
  // are not its point.
  const char* expected;  // one of the reported lines contains this
};

// The objects argument is a JSON array, pasted into the scene as text. The valid template and
// asset beside it give the scenes something to refer to, and give the "did you mean" hints names
// to suggest.
std::vector<ContentFile> Scene(const std::string& objects) {
  return {{"templates/Unit.json", kUnit},
          {"assets/Stats.json", R"({"type": "Stats"})"},
          {"scenes/S.json", R"({"objects": )" + objects + "}"}};
}

}  // namespace

TEST(Content, BadFilesReportFilePlaceAndReason) {
  const BadCase cases[] = {
      {"misspelled component type", Scene(R"([{"components": [{"type": "Prob"}]}])"),
       R"(scenes/S.json: at /objects/0/components/0/type: unknown component type "Prob", did you mean "Probe"?)"},
      {"misspelled field", Scene(R"([{"components": [{"type": "Probe", "weigth": 1}]}])"),
       R"(scenes/S.json: at /objects/0/components/0/weigth: Probe has no field "weigth", did you mean "weight"?)"},
      {"wrong value kind", Scene(R"([{"components": [{"type": "Probe", "hits": "3"}]}])"),
       R"(scenes/S.json: at /objects/0/components/0/hits: expected a whole number, got "3")"},
      {"misspelled asset", Scene(R"([{"components": [{"type": "Probe", "stats": {"asset": "Stat"}}]}])"),
       R"(at /objects/0/components/0/stats: no data asset named "Stat", did you mean "Stats"?)"},
      {"reference of the wrong type", Scene(R"([{"components": [{"type": "Probe", "partner": {"asset": "Stats"}}]}])"),
       "this field wants a Probe, but the reference is a Stats"},
      {"bad object path", Scene(R"([{"name": "U", "template": "Unit"}, {"components": [{"type": "Probe", "muzzle": {"object": "U/Muzle"}}]}])"),
       R"(at /objects/1/components/0/muzzle: no object "Muzle" under "U", did you mean "Muzzle"?)"},
      {"component not on the object", Scene(R"([{"name": "X"}, {"components": [{"type": "Probe", "partner": {"object": "X"}}]}])"),
       R"("X" has no Probe component)"},
      {"misspelled operation", Scene(R"([{"name": "X", "components": [{"type": "Probe", "onHit": [{"target": {"object": "X", "component": "Probe"}, "method": "Hti"}]}]}])"),
       R"(at /objects/0/components/0/onHit/0/method: Probe has no operation "Hti", did you mean "Hit"?)"},
      {"no overload for the argument", Scene(R"([{"name": "X", "components": [{"type": "Probe", "onHit": [{"target": {"object": "X", "component": "Probe"}, "method": "Add", "arg": "x"}]}]}])"),
       R"(no overload of Add takes "x")"},
      {"operation needs an argument", Scene(R"([{"name": "X", "components": [{"type": "Probe", "onHit": [{"target": {"object": "X", "component": "Probe"}, "method": "Say"}]}]}])"),
       "Say needs an argument"},
      {"misspelled enum value", {{"assets/A.json", R"({"type": "Stats", "mode": "Fst"})"}},
       R"(assets/A.json: at /mode: "Fst" is not a value of Mode, did you mean "Fast"?)"},
      {"unknown template", Scene(R"([{"template": "Unot"}])"),
       R"(scenes/S.json: at /objects/0/template: no template named "Unot", did you mean "Unit"?)"},
      {"template that contains itself",
       {{"templates/A.json", R"({"root": {"children": [{"template": "B"}]}})"},
        {"templates/B.json", R"({"root": {"children": [{"template": "A"}]}})"}},
       R"(the template "A" contains itself)"},
      {"duplicate asset names",
       {{"assets/One.json", R"({"type": "Stats", "name": "X"})"}, {"assets/Two.json", R"({"type": "Stats", "name": "X"})"}},
       R"(assets/Two.json: at /name: a data asset named "X" is also in assets/One.json)"},
      {"broken JSON", {{"assets/A.json", "{\"type\": \"Stats\",\n  \"speed\": }"}},
       "assets/A.json: not valid JSON (line 2, column 12)"},
      {"unknown node key", Scene(R"([{"nmae": "X"}])"),
       R"(at /objects/0/nmae: unknown key "nmae" in an object node, did you mean "name"?)"},
      {"scene missing from the build list",
       {{"build.json", R"({"scenes": ["Mian"]})"}, {"scenes/Main.json", R"({"objects": []})"}},
       R"(build.json: at /scenes/0: no scene named "Mian", did you mean "Main"?)"},
      {"override of a missing child", Scene(R"([{"template": "Unit", "overrides": [{"path": "Muzzel", "active": false}]}])"),
       R"(the instance has no object "Muzzel" under "Unit", did you mean "Muzzle"?)"},
      {"layer out of range", Scene(R"([{"layer": 40}])"), "at /objects/0/layer: a layer is 0 to 31, got 40"},
      {"abstract type", Scene(R"([{"components": [{"type": "Component"}]}])"),
       R"("Component" is a base type and cannot be added)"},
  };
  for (const BadCase& c : cases) {
    // Each row gets a new registry and world, so that nothing registered or loaded for one row can
    // affect the next.
    engine::TypeRegistry types;
    Register(types);
    TestWorld w;
    // The count is taken first because the comparison has to hold even if the engine starts with
    // assets of its own. Several rows include a valid Stats file, which must not stay behind when
    // another file fails.
    const size_t assetsBefore = w.engine().assets().all().size();
    const auto loaded = Content::LoadFiles(w.engine(), types, c.files);
    ASSERT_FALSE(loaded) << c.what;
    const std::string errors = loaded.error().ToString();
    EXPECT_NE(errors.find(c.expected), std::string::npos)
        << c.what << "\nwanted: " << c.expected << "\ngot:\n" << errors;
    EXPECT_EQ(w.engine().assets().all().size(), assetsBefore) << c.what << ": never half-loaded";
  }
}

TEST(Content, EveryProblemIsReportedAtOnce) {
  engine::TypeRegistry types;
  Register(types);
  // Check takes no engine, so the files are examined without creating anything in one.
  const auto checked = Content::Check(types, {{"assets/A.json", R"({"type": "Stats", "sped": 1, "mode": "Fst"})"},
                                              {"scenes/S.json", R"({"objects": [{"components": [{"type": "Prob"}]}]})"}});
  ASSERT_FALSE(checked);
  // The three problems are the field "sped", the enum value "Fst" and the component type "Prob".
  // They lie in two files, so neither the first error in a file nor the first bad file may end the
  // check.
  EXPECT_EQ(checked.error().size(), 3u) << checked.error().ToString();
}

// Inputs the fuzzer found; each must load without crashing and report a problem.
TEST(Content, FuzzRegressionsReportInsteadOfCrashing) {
  const std::string dir = std::string(THRONG_SOURCE_DIR) + "/tests/fuzz/regressions";
  // Each .json file in the folder is a case, so a new input needs no change here.
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder in the path decides how a file is read, so the same text is tried as an asset, a
    // template and a scene.
    for (const char* role : {"assets/F.json", "templates/F.json", "scenes/F.json"}) {
      engine::TypeRegistry types;
      Register(types);
      TestWorld w;
      // The Unit template is loaded alongside, so inputs that refer to it get past the name lookup
      // and reach the code behind it.
      const auto loaded = Content::LoadFiles(w.engine(), types, {{role, text}, {"templates/Unit.json", kUnit}});
      ASSERT_FALSE(loaded) << entry.path() << " as " << role;
      EXPECT_FALSE(loaded.error().empty()) << entry.path() << " as " << role;
    }
  }
}
