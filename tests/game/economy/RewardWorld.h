/*
 * Builds a won level in code and records how the money's total changes. The crowd, canvases,
 * templates and pop-ups come first; the counter object follows, holding both wallet and reward,
 * and stays inactive until their fields are set. Tests then call the reward's methods themselves
 * and move time on with Step. Payments reach the money asset, whose change event fills the list of
 * amounts, while coins under way can be read from their layer.
 */
#pragma once
// A won level's surroundings, built in code: a standing crowd, the wallet's counter with the
// level's reward beside it, the win card's coin and text, a layer of flying coins over the screen,
// and money pop-ups (a label each) in the world.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/LevelReward.h"
#include "game/economy/MoneyFeedBack.h"
#include "game/economy/Wallet.h"
#include "tests/game/combat/CombatWorld.h"

namespace economy_test {

using engine::Vector2;
using engine::ui::RectTransform;

// A standing crowd of `members` and the reward of its win.
struct Win {
  // Declared first, so it is constructed before the rest and destroyed last; the raw pointers
  // below refer to objects living in its engine.
  combat_test::CombatWorld combat;
  MoneyData* money = nullptr;
  Crowd* crowd = nullptr;
  WalletManager* wallet = nullptr;
  LevelReward* reward = nullptr;
  MoneyFeedBack* popups = nullptr;
  RectTransform* source = nullptr;
  RectTransform* target = nullptr;
  engine::ui::Text* cardText = nullptr;
  // Holds the new total after each change, so shares of 9 and 9 appear as 9, 18.
  std::vector<int> amounts;  // every amount the money took

  engine::Engine& engine() { return combat.engine(); }
  engine::SceneObject* Create(const std::string& name, engine::SceneObject* parent = nullptr) {
    return combat.world().Create(name, parent);
  }
  // Both anchors sit on the same point, so the rectangle does not stretch with its parent and the
  // position is an offset from that point.
  RectTransform* Rect(const std::string& name, engine::SceneObject* parent, Vector2 anchor, Vector2 at) {
    RectTransform* r = Create(name, parent)->AddComponent<RectTransform>();
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetAnchoredPosition(at);
    return r;
  }

  explicit Win(int members, int base = 50, int perMember = 5, int coins = 10, float dt = 1.f / 100) : combat(dt) {
    money = engine().assets().Create<MoneyData>("Money");
    combat.MakePools(64);
    crowd = combat.MakeCrowd(members);

    engine::SceneObject* hud = Create("HUD");
    hud->AddComponent<RectTransform>();
    hud->AddComponent<engine::ui::Canvas>();
    source = Rect("CardCoin", hud, {0.5f, 0.5f}, {-200, 100});
    cardText = source->gameObject().AddComponent<engine::ui::Text>();
    engine::SceneObject* layer = Create("Coins");
    layer->AddComponent<RectTransform>();
    layer->AddComponent<engine::ui::Canvas>();
    engine::Template* coin = engine().templates().Add(std::make_unique<engine::CodeTemplate>(
        "Coin", [](engine::SceneObject& root) { root.AddComponent<RectTransform>(); }));
    engine::Template* popup = engine().templates().Add(std::make_unique<engine::CodeTemplate>(
        "Popup", [](engine::SceneObject& root) { root.AddComponent<engine::TextLabel>(); }));

    engine::SceneObject* feedback = Create("Popups");
    // Kept inactive until the template and pool size are set, because activation builds the pool.
    feedback->SetActive(false);
    popups = feedback->AddComponent<MoneyFeedBack>();
    popups->cashGain = popup;
    popups->poolCount = 20;
    popups->worldSpace = true;
    feedback->SetActive(true);

    engine::SceneObject* counter = Create("Counter", hud);
    counter->SetActive(false);
    counter->AddComponent<RectTransform>();
    // Centred on the counter, so the coins' landing point follows when the counter is placed in
    // the corner below.
    target = Rect("Coin", counter, {0.5f, 0.5f}, {0, 0});
    counter->GetComponent<RectTransform>()->SetAnchorMin({1, 1});
    counter->GetComponent<RectTransform>()->SetAnchorMax({1, 1});
    counter->GetComponent<RectTransform>()->SetAnchoredPosition({-150, -100});
    auto* label = Create("Amount", counter)->AddComponent<engine::ui::Text>();
    wallet = counter->AddComponent<WalletManager>();
    wallet->moneyData = money;
    wallet->valueText = label;
    reward = counter->AddComponent<LevelReward>();
    reward->crowdRef = combat.playerRef;
    reward->baseReward = base;
    reward->rewardPerMember = perMember;
    reward->feedback = popups;
    // Lower than the crowd of seven used in the pop-up test, so the limit is what decides the
    // number shown.
    reward->maxPopups = 3;
    reward->rewardText = cardText;
    reward->coinTemplate = coin;
    reward->coinLayer = layer->GetComponent<RectTransform>();
    reward->coinSource = source;
    reward->coinTarget = target;
    reward->coinCount = coins;
    counter->SetActive(true);
    // Subscribed after the counter is activated, so nothing announced during setup lands in the
    // list. The handler captures this object's address, so it must not be copied or moved.
    money->OnValueChange().Add(Handler<const int&>::Bound(this, 0, [this](const int& v) { amounts.push_back(v); }));
  }

  std::vector<RectTransform*> FlyingCoins() {
    std::vector<RectTransform*> out;
    // Landed coins can remain in the layer as inactive children, so only active ones count as
    // flying.
    for (auto& child : reward->coinLayer.get()->gameObject().children())
      if (child->activeSelf()) out.push_back(child->GetComponent<RectTransform>());
    return out;
  }
  void Step(double seconds) { combat.StepSeconds(seconds); }
};

}  // namespace economy_test
