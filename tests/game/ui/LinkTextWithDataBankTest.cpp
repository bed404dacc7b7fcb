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

TEST(LinkTextWithDataBank, DestroyedBindingHearsNoMore) {
  BankWorld w;
  w.engine().Destroy(w.object);
  w.Step();
  w.level->SetValue(8);  // a handler left behind would run on freed memory (the asan preset sees it)
  w.name->SetValue("x");
  SUCCEED();
}
