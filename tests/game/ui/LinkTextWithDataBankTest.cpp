// The data-bank label: shows each bound value as it changes (ints, floats in the general format,
// texts), writes nothing at creation, follows the set references when one is missing, and hears
// nothing once destroyed.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "game/ui/LinkTextWithDataBank.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

struct BankWorld : UiWorld {
  IntScriptableData* level = nullptr;
  FloatScriptableData* ratio = nullptr;
  StringScriptableData* name = nullptr;
  SceneObject* object = nullptr;
  Text* label = nullptr;

  explicit BankWorld(bool withFloat = true) {
    InstallGame(engine());
    auto& assets = engine().assets();
    level = assets.Create<IntScriptableData>("Level");
    ratio = assets.Create<FloatScriptableData>("Ratio");
    name = assets.Create<StringScriptableData>("Name");
    level->m_editorValue = 3;
    assets.EnableAll();
    object = Create("Label", canvasObject);
    object->SetActive(false);
    label = object->AddComponent<Text>();
    label->SetText("authored");
    auto* link = object->AddComponent<LinkTextWithDataBank>();
    link->intData = level;
    if (withFloat) link->floatData = ratio;
    link->stringData = name;
    object->SetActive(true);
  }
};

}  // namespace

TEST(LinkTextWithDataBank, ShowsEachChangeOfABoundValue) {
  BankWorld w;
  EXPECT_EQ(w.label->text(), "authored") << "nothing is written at creation";
  w.level->SetValue(-2);
  EXPECT_EQ(w.label->text(), "-2");
  w.ratio->SetValue(1e7f);
  EXPECT_EQ(w.label->text(), "1E+07");
  w.ratio->SetValue(0.25f);
  EXPECT_EQ(w.label->text(), "0.25");
  w.name->SetValue("Boss");
  EXPECT_EQ(w.label->text(), "Boss");
}

TEST(LinkTextWithDataBank, AMissingReferenceLeavesTheOthersBound) {
  BankWorld w(false);
  w.ratio->SetValue(2.f);
  EXPECT_EQ(w.label->text(), "authored");
  w.name->SetValue("Gold");
  EXPECT_EQ(w.label->text(), "Gold");
}

// The binding goes, the label stays: the bank keeps no handler of it under any of its three
// keys (one left behind would be called on freed memory, which a release build need not show),
// and later changes leave the label's text alone.
TEST(LinkTextWithDataBank, DestroyedBindingHearsNoMore) {
  BankWorld w;
  w.level->SetValue(5);
  ASSERT_EQ(w.label->text(), "5");
  auto handlers = [] {
    return std::vector<size_t>{EventProvider<int>::HandlerCount("Level"), EventProvider<float>::HandlerCount("Ratio"),
                               EventProvider<std::string>::HandlerCount("Name")};
  };
  std::vector<size_t> left = handlers();
  for (size_t& n : left) --n;  // each asset's own handler stays
  w.engine().Destroy(w.object->GetComponent<LinkTextWithDataBank>());
  w.Step();
  ASSERT_EQ(w.object->GetComponent<LinkTextWithDataBank>(), nullptr);
  EXPECT_EQ(handlers(), left);
  w.level->SetValue(8);
  w.ratio->SetValue(0.5f);
  w.name->SetValue("x");
  EXPECT_EQ(w.label->text(), "5");
}
