// wallet_crash_writer DIR: the game's wallet on the settings store in DIR, paid 7 a frame until it
// is killed. Prints "start N" with the amount it restored, then each amount its counter shows, once
// the frame that shows it has run.
#include <cstdio>

#include "engine/runtime/Runtime.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/Game.h"
#include "game/economy/Wallet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wallet_crash_writer DIR\n");
    return 2;
  }
  auto opened = engine::SettingsStore::Open(argv[1]);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  auto engine = engine::CreateEngine({.store = std::move(opened).value()});
  InstallGame(*engine);
  engine->SetBuildList({{"Wallet", nullptr}});
  engine->LoadScene(0);
  auto* money = engine->assets().Create<MoneyData>("Money");
  engine->assets().EnableAll();

  engine::SceneObject* canvas = engine->CreateObject("Canvas");
  canvas->AddComponent<engine::ui::RectTransform>();
  canvas->AddComponent<engine::ui::Canvas>();
  engine::SceneObject* counter = engine->CreateObject("Counter", canvas);
  counter->SetActive(false);
  counter->AddComponent<engine::ui::RectTransform>();
  auto* label = counter->AddComponent<engine::ui::Text>();
  auto* wallet = counter->AddComponent<WalletManager>();
  wallet->moneyData = money;
  wallet->valueText = label;
  counter->SetActive(true);

  std::printf("start %s\n", label->text().c_str());
  std::fflush(stdout);
  for (int frame = 0; frame < 10'000'000; ++frame) {
    wallet->AddMoney(7);
    engine->Tick(1.f / 60);
    std::printf("%s\n", label->text().c_str());
    std::fflush(stdout);
  }
  return 0;
}
