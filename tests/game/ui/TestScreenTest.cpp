// The interface test screen from the game's content, played headless: the panel fades open, the
// level label reads the store, the pulsing button raises down, up and click in order, the list
// scrolls, and the screen reaches the draw list.
#include <gtest/gtest.h>

#include "engine/anim/AnimTypes.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Template.h"
#include "engine/store/SettingsStore.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/ButtonHolding.h"
#include "game/ui/Panels.h"
#include "game/ui/UiGameTypes.h"
#include "tests/support/GameContent.h"
#include "tests/support/GameWorld.h"

using engine::ContentFile;
using engine::SceneObject;
using namespace engine::ui;

namespace {

std::vector<ContentFile> ScreenFiles() {
  return testing_support::GameContentFiles({"templates/UiTestScreen.json", "assets/ui/DefaultButton.json"});
}

}  // namespace

TEST(UiTestScreen, PanelLabelButtonAndListWorkFromContent) {
  testing_support::GameWorld w;
  engine::TypeRegistry types;
  engine::RegisterTweenTypes(types);
  engine::RegisterAnimTypes(types);
  engine::RegisterUiTypes(types);
  RegisterGameUiTypes(types);
  const auto loaded = engine::Content::LoadFiles(w.engine(), types, ScreenFiles());
  ASSERT_TRUE(loaded) << loaded.error().ToString();
  w.engine().Get<engine::SettingsStore>().SetInt("CurrentLevelID", 4);
  SceneObject* screen = w.engine().templates().Find("UiTestScreen")->Instantiate(w.engine());
  SceneObject* panelObject = screen->FindChild("Panel");
  auto* panel = panelObject->GetComponent<UIBehaviourBase>();
  EXPECT_FALSE(panelObject->GetComponent<Canvas>()->enabled()) << "closed at start";
  EXPECT_EQ(screen->FindChild("Panel/Level")->GetComponent<Text>()->text(), "Level 5");

  panel->Open();
  w.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(panelObject->GetComponent<CanvasGroup>()->alpha, 1);

  // 540x960 px screen, half the reference: the button's centre is at (270, 665).
  Text* status = screen->FindChild("Panel/Status")->GetComponent<Text>();
  auto* button = screen->FindChild("Panel/Play")->GetComponent<ButtonHolding>();
  std::vector<std::string> seen;
  for (engine::WiredEvent<>* e : {&button->onDownEvent, &button->onUpEvent, &button->onClickEvent})
    e->AddListener([&] { seen.push_back(status->text()); });
  w.pointer().Press({270, 665});
  w.Step();
  w.pointer().Release();
  w.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"Last: down", "Last: up", "Last: click"}));

  // The list, centred at (270, 415) px, scrolls up with the finger.
  RectTransform* items = screen->FindChild("Panel/List/Items")->GetComponent<RectTransform>();
  w.pointer().Press({270, 415});
  for (int i = 1; i <= 6; ++i) {
    w.pointer().MoveTo({270, 415 + 10.f * static_cast<float>(i)});
    w.Step();
  }
  w.pointer().Release();
  w.Step();
  EXPECT_GT(items->anchoredPosition().y, 60);

  DrawList list;
  BuildDrawList(w.engine(), list);
  bool levelDrawn = false;
  for (const DrawItem& item : list.items) levelDrawn |= item.kind == DrawKind::Text && item.text == "Level 5";
  EXPECT_TRUE(levelDrawn);
  EXPECT_GT(list.items.size(), 20u) << "panel, sliced sprites, labels, list items, hint";
}
